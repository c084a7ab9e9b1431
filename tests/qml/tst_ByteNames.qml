import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// Names that are not UTF-8 (byte E9, "caf\xe9") in every view that lists, picks, previews or
// shows them: the folder picker lists and enters such a folder and hands over its bytes, the
// preview draws such a picture and PDF page, the Trash page and the protected duplicates (their
// section and their unlock sheet) show such a name with \xNN.
KeysTestCase {
    id: testCase
    name: "ByteNames"
    when: windowShown
    width: 900
    height: 700

    // "caf\xe9", "caf\xe9.txt", "caf\xe9.png", "caf\xe9.pdf"
    readonly property string cafe: "63 61 66 e9"
    readonly property string cafeText: "63 61 66 e9 2e 74 78 74"
    readonly property string cafeImage: "63 61 66 e9 2e 70 6e 67"
    readonly property string cafePdf: "63 61 66 e9 2e 70 64 66"

    Component {
        id: namesComponent
        ByteNamesFixture {}
    }

    Component {
        id: duplicatesPage
        Item {
            anchors.fill: parent
            property alias view: view
            ShellPreview { id: shell; content: "duplicates" }
            DuplicateFilesView {
                id: view
                anchors.fill: parent
                settings: shell.shell.settings
                duplicateFiles: shell.shell.duplicateFiles
            }
        }
    }

    Component {
        id: previewComponent
        QuickLookFileView {
            anchors.fill: parent
        }
    }

    Component {
        id: protectedSection
        DuplicateProtectedSection {
            width: 800
        }
    }

    Component {
        id: groupRows
        ListModel {}
    }

    Component {
        id: unlockSheet
        ProtectedDuplicateUnlockSheet {}
    }

    Component {
        id: trashPage
        Item {
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            TrashPreview { id: preview; state: "live" }
            TrashView { id: view; anchors.fill: parent; keptModel: preview.model }
        }
    }

    function rowNamed(list, text) {
        for (let i = 0; i < list.count; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            const item = list.itemAtIndex(i)
            if (item && item.path !== undefined && item.modelData === text)
                return item
        }
        return null
    }

    function test_folderPickerListsPicksAndEntersTheFolder() {
        const names = createTemporaryObject(namesComponent, testCase)
        const folder = names.makeFolder("", cafe)
        verify(folder.length > 0)
        verify(names.makeFolder(folder, "69 6e 6e 65 72").length > 0) // "inner"
        verify(names.makeFile("", cafeText, "notes").length > 0)
        const page = createTemporaryObject(duplicatesPage, testCase)
        const picker = page.view.folderPicker
        picker.open()
        tryCompare(picker, "opened", true)
        picker.browser.folder = names.path
        const list = findChild(picker.contentItem, "duplicateFolderPicker.list")
        tryCompare(list, "count", 1)
        const row = rowNamed(list, names.nameOf(cafe))
        verify(row, "the folder caf\\xe9 is listed")
        verify(row.isFolder)
        let shown = ""
        const walk = node => {
            if (node.text !== undefined && String(node.text).indexOf("caf") === 0)
                shown = String(node.text)
            for (let i = 0; i < node.children.length; ++i)
                walk(node.children[i])
        }
        walk(row.contentItem)
        compare(shown, "caf\\xe9")

        row.forceActiveFocus(Qt.TabFocusReason)
        pressOn(row, Qt.Key_Space)
        compare(picker.browser.chosen.length, 1)
        compare(names.hexOf(picker.browser.chosen[0]), names.hexOf(names.path) + " 2f " + cafe)
        pressOn(row, Qt.Key_Return)
        tryCompare(picker.browser, "folder", folder)
        compare(names.hexOf(picker.browser.folder), names.hexOf(folder))
        tryCompare(list, "count", 1) // "inner"

        // With files listed too (the exclusion picker), the file comes after the folder.
        picker.browser.includesFiles = true
        picker.browser.folder = names.path
        tryCompare(list, "count", 2)
        verify(rowNamed(list, names.nameOf(cafeText)) !== null, "the file caf\\xe9.txt is listed")

        // 添加 hands the folder to the compare list, which shows it with \xNN.
        const add = findChild(picker.footer, "duplicateFolderPicker.add")
        add.forceActiveFocus(Qt.TabFocusReason)
        pressOn(add, Qt.Key_Return)
        tryCompare(picker, "visible", false)
        // Every compare folder row's path text (the preview's own folders come first).
        const shownFolders = () => {
            const found = []
            const walk = (node, inRow) => {
                const row = inRow || node.objectName === "duplicateFolderRow"
                if (row && node.text !== undefined && String(node.text).length > 0)
                    found.push(String(node.text))
                for (let i = 0; i < node.children.length; ++i)
                    walk(node.children[i], row)
            }
            walk(page.view, false)
            return found
        }
        tryVerify(() => shownFolders().indexOf(names.path + "/caf\\xe9") >= 0)
    }

    function test_previewDrawsThePictureAndThePdfPage() {
        const names = createTemporaryObject(namesComponent, testCase)
        const image = names.makeImage("", cafeImage)
        verify(image.length > 0)
        const view = createTemporaryObject(previewComponent, testCase, { url: image })
        compare(view.kind, "image")
        compare(view.file.name, "caf\\xe9.png")
        const picture = findChild(view, "quickLookFileView.image")
        verify(picture)
        tryCompare(picture, "status", Image.Ready)
        compare(picture.implicitWidth > 0, true)

        const pdf = names.makePdf("", cafePdf)
        verify(pdf.length > 0)
        view.url = pdf
        compare(view.kind, "pdf")
        const page = findChild(view, "quickLookFileView.pdf")
        verify(page)
        tryCompare(page, "status", "ready", 30000)
        compare(page.pageCount, 1)
    }

    function test_trashShowsTheNameWithItsByte() {
        const names = createTemporaryObject(namesComponent, testCase)
        const holder = createTemporaryObject(trashPage, testCase)
        const model = holder.preview.model
        tryCompare(model, "hasScanned", true, 20000)
        tryCompare(model, "isScanning", false, 20000)
        const trashed = names.makeFile(holder.preview.filesFolder, cafeText, "x")
        verify(trashed.length > 0)
        model.scan()
        tryCompare(model, "isScanning", false, 20000)
        tryCompare(holder.view.presenter.rows, "count", 6, 20000)
        const list = findChild(holder.view, "trashView.list")
        let shown = null
        for (let i = 0; i < list.count && shown === null; ++i) {
            list.positionViewAtIndex(i, ListView.Contain)
            const row = list.itemAtIndex(i)
            const label = row ? findChild(row, "trashRow.name") : null
            if (label && label.text.indexOf("caf") === 0)
                shown = label.text
        }
        verify(names.remove(trashed))
        compare(shown, "caf\\xe9.txt")
    }

    // The texts shown below `item`.
    function textsBelow(item) {
        let found = []
        const children = item.children || []
        for (let i = 0; i < children.length; ++i) {
            const child = children[i]
            if (child.text !== undefined && typeof child.text === "string")
                found.push(child.text)
            found = found.concat(textsBelow(child))
        }
        return found
    }

    function test_protectedKeeperShowsItsByte() {
        const names = createTemporaryObject(namesComponent, testCase)
        const keeper = names.makeImage(names.makeFolder(names.path, cafe), cafeImage)
        const copy = names.makeImage(names.path, cafeImage)
        const groups = [{keeper: keeper, copies: [{id: "a", path: copy, allocatedSize: 4096}]}]
        const shownKeeper = names.path + "/caf\\xe9/caf\\xe9.png"

        const rows = createTemporaryObject(groupRows, testCase)
        rows.append(groups[0])
        const section = createTemporaryObject(protectedSection, testCase, {groups: rows})
        tryVerify(() => textsBelow(section).indexOf(shownKeeper) >= 0, 5000, textsBelow(section).join(" | "))

        const sheet = createTemporaryObject(unlockSheet, testCase, {groups: groups})
        tryVerify(() => textsBelow(sheet).indexOf("保留：" + shownKeeper) >= 0, 5000, textsBelow(sheet).join(" | "))
    }
}
