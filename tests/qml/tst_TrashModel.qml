import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The Trash model as a page drives it from QML, over a sample Trash in the preview's
// temporary folder: listing, a confirmation that a wider choice cannot widen, an emptied
// Trash that the disk agrees with, and the session map the sheet reads.
TestCase {
    id: testCase
    name: "TrashModel"

    Component {
        id: fixture
        Item {
            property alias preview: preview
            property alias sample: sample
            ShellPreview { id: preview }
            TrashSample { id: sample; trashFolder: preview.trashFolder }
        }
    }
    Component {
        id: modelComponent
        TrashModel { }
    }

    function test_listingThroughConfirmationToAnEmptiedTrash() {
        const holder = createTemporaryObject(fixture, testCase)
        verify(holder.sample.fill())
        const model = createTemporaryObject(modelComponent, testCase, { trashFolder: holder.sample.filesFolder })
        compare(model.hasScanned, false)
        model.scan()
        tryVerify(() => model.hasScanned && !model.isScanning, 10000)
        compare(model.itemCount, 6)
        for (let row = 1; row < model.itemCount; ++row)
            verify(model.items.get(row - 1).bytes >= model.items.get(row).bytes)
        const largest = model.items.get(0)
        compare(largest.name, "Screen Recording 2026-12-01.mov")
        compare(largest.isDirectory, false)
        verify(!isNaN(largest.modified.getTime()))

        model.toggleSelection(largest.id)
        compare(model.selectedCount, 1)
        compare(model.items.get(0).selected, true)
        verify(model.requestDeleteSelection())
        compare(model.pendingAction, TrashModel.DeleteSelection)
        model.selectAll()
        verify(!model.requestEmptyTrash())
        model.confirmPendingAction()
        tryVerify(() => !model.isWorking && !model.isScanning && model.hasLastMessage, 10000)
        compare(model.itemCount, 5)
        verify(model.lastMessage.startsWith("已彻底删除 1 项 · "))
        compare(model.lastMessageIsError, false)
        compare(holder.sample.entryCount(), 5)

        verify(model.requestEmptyTrash())
        compare(model.pendingCount, 5)
        model.confirmPendingAction()
        tryVerify(() => model.itemCount === 0 && !model.isWorking && !model.isScanning, 10000)
        verify(model.lastMessage.startsWith("已彻底删除 5 项 · "))
        compare(holder.sample.entryCount(), 0)
        compare(model.selectedCount, 0)
        compare(model.authorizationItemCount, 0)
        compare(model.hasAuthorizationSession, false)
        compare(model.authorizationSession, null)
    }

    function test_sessionMapForTheSheet() {
        const holder = createTemporaryObject(fixture, testCase)
        verify(holder.sample.fill())
        const model = holder.sample.listedModel(TrashModel.Partial)
        compare(model.hasScanned, true)
        compare(model.authorizationStage, TrashModel.Partial)
        const session = model.authorizationSession
        compare(session.stage, TrashModel.Partial)
        compare(session.items.length, 3)
        compare(session.items[0].removed, false)
        verify(session.items[0].failure.length > 0)
        compare(session.removedCount, 2)
        compare(session.failureCount, 1)
        compare(session.removedBytes, session.items[1].bytes + session.items[2].bytes)
        model.dismissAuthorizationSession()
        compare(model.hasAuthorizationSession, false)

        const running = holder.sample.listedModel(TrashModel.Running, TrashModel.Moving)
        compare(running.isWorking, true)
        compare(running.authorizationPhase, TrashModel.Moving)
        verify(running.authorizationPhaseMessage.length > 0)
        running.dismissAuthorizationSession()
        compare(running.hasAuthorizationSession, true)
    }
}
