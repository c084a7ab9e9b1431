import QtQuick
import QtTest
import Corvane
import CorvaneTestKit

// The Spotlight page over scripted calls: what the index card and the cache section show in
// each state of the index daemon and the locate tool, and the page's actions reaching the
// model (enable and read, the rebuild after its confirmation, the clean after its own).
KeysTestCase {
    id: testCase
    name: "SpotlightPage"
    when: windowShown
    width: 900
    height: 1200

    Component {
        id: pageComponent
        Item {
            id: holder
            anchors.fill: parent
            property alias preview: preview
            property alias view: view
            property string startState: "ready"
            // The one history the page's moves land in.
            ShellPreview { id: historyShell }
            SpotlightPreview {
                id: preview
                state: holder.startState
            }
            SpotlightCleanupView {
                id: view
                anchors.fill: parent
                keptModel: preview.model
                cleanController: historyShell.shell.cleanController
                loadsOnAppear: false
            }
        }
    }

    function cleanup() {
        testCase.Window.window.Skin.skin = "classic"
    }

    function page(state) {
        const holder = createTemporaryObject(pageComponent, testCase.Window.window.contentItem, { startState: state })
        verify(holder)
        return holder
    }

    function control(view, name) {
        const found = findChild(view, name)
        verify(found, name)
        return found
    }

    function test_states_data() {
        return [
            { tag: "daemon ready", state: "ready", headline: "读取完成", button: "刷新占用", size: "1.23 GB",
              health: "索引已启用", hint: false, missingTool: false, rows: 2 },
            { tag: "not registered", state: "notRegistered", headline: "首次读取需要授权", button: "启用并读取",
              size: "—", health: "索引已启用", hint: true, missingTool: false, rows: 2 },
            { tag: "awaiting approval", state: "awaitingApproval", headline: "等待系统批准", button: "启用并读取",
              size: "—", health: "索引已启用", hint: false, missingTool: false, rows: 0 },
            { tag: "failed", state: "failed", headline: "读取未完成", button: "重试读取", size: "1.23 GB",
              health: "无法检测", hint: false, missingTool: false, rows: 2 },
            { tag: "no locate tool", state: "noLocateTool", headline: "读取未完成", button: "重试读取", size: "—",
              health: "索引已关闭", hint: false, missingTool: true, rows: 0 },
        ]
    }

    function test_states(data) {
        const holder = page(data.state)
        const view = holder.view
        tryCompare(view.presenter, "headline", Texts.t(data.headline))
        compare(control(view, "spotlight.index.primary").text, Texts.t(data.button))
        compare(control(view, "spotlight.index.size").text, data.size === "—" ? "—" : Texts.bytes(1234567890))
        compare(control(view, "spotlightView.healthTitle").text, Texts.t(data.health))
        compare(control(view, "spotlightView.enableHint").visible, data.hint)
        compare(control(view, "spotlightView.missingTool").visible, data.missingTool)
        compare(view.presenter.rebuildEnabled, !data.missingTool)
        compare(view.presenter.rows.count, data.rows)
        if (data.rows === 0)
            compare(control(view, "spotlightView.emptyText").text, Texts.t("没有发现可清理的索引缓存。"))
        else
            compare(control(view, "spotlightView.selection").text, Texts.f("已选 %lld / %lld 项", [data.rows, data.rows]))
    }

    function test_failedReadShowsItsErrorAndAnEarlierSizeAsStale() {
        const view = page("failed").view
        compare(control(view, "spotlightView.statusNote").text, Texts.t("读取索引占用超时，请稍后重试。"))
        verify(view.presenter.isSizeStale)
        verify(view.presenter.hasDiagnostics)
        view.presenter.showsDiagnostics = true
        tryCompare(view.diagnosticsSheet, "visible", true)
        verify(control(view.diagnosticsSheet.contentItem, "spotlightView.diagnosticsText").text.indexOf("timeout=true") >= 0)
        mouseClick(control(view.diagnosticsSheet.contentItem, "spotlightView.closeDiagnostics"))
        tryCompare(view.diagnosticsSheet, "visible", false)
        compare(view.presenter.showsDiagnostics, false)
    }

    function test_enableAndReadFromTheNotRegisteredState() {
        const holder = page("notRegistered")
        const view = holder.view
        mouseClick(control(view, "spotlight.index.primary"))
        tryCompare(holder.preview, "manageCount", 1)
        tryCompare(holder.preview, "readCount", 1)
        tryCompare(view.presenter, "headline", Texts.t("读取完成"))
        tryCompare(control(view, "spotlight.index.size"), "text", view.presenter.sizeText)
        verify(view.presenter.showsHelperReady)
        compare(control(view, "spotlightView.enableHint").visible, false)
    }

    // The card is one element named for the index; the primary button's label is white
    // under classic and precision, black under the other skins.
    function test_indexCardAndPrimaryLabel_data() {
        return [
            { tag: "classic", skin: "classic", label: "#ffffff" },
            { tag: "precision", skin: "precision", label: "#ffffff" },
            { tag: "eva", skin: "eva", label: "#000000" },
            { tag: "steam", skin: "steam", label: "#000000" },
        ]
    }

    function test_indexCardAndPrimaryLabel(data) {
        testCase.Window.window.Skin.skin = data.skin
        const view = page("ready").view
        const card = control(view, "spotlightView.indexCard")
        compare(card.Accessible.role, Accessible.Grouping)
        compare(card.Accessible.name, Texts.t("系统索引"))
        compare(control(view, "spotlight.index.primary").foreground, Qt.color(data.label))
    }

    // The primary index button wears the page's blue under classic in both schemes, the
    // skin's accent elsewhere; the cache buttons wear the page accent.
    function test_buttonTints_data() {
        return [
            { tag: "classic", skin: "classic", classic: true },
            { tag: "eva", skin: "eva", classic: false },
        ]
    }

    function test_buttonTints(data) {
        testCase.Window.window.Skin.skin = data.skin
        const view = page("ready").view
        const primary = control(view, "spotlight.index.primary")
        const expected = data.classic ? Qt.rgba(0.09, 0.42, 0.91, 1) : Skin.palette.accent
        verify(Qt.colorEqual(primary.tint, expected), "primary tint " + primary.tint)
        verify(Qt.colorEqual(control(view, "spotlightView.clean").tint, view.accent))
        verify(Qt.colorEqual(control(view, "spotlightView.readCaches").tint, view.accent))
    }

    // Only a shown "停用辅助读取" is followed by its divider in the maintenance menu.
    function test_disableHelperDivider_data() {
        return [
            { tag: "ready", state: "ready", shown: true },
            { tag: "not registered", state: "notRegistered", shown: false },
        ]
    }

    function test_disableHelperDivider(data) {
        const view = page(data.state).view
        compare(view.presenter.showsDisableHelper, data.shown)
        const menu = control(view, "spotlightView.moreMenu")
        mouseClick(control(view, "spotlightView.moreActions"))
        tryCompare(menu, "opened", true)
        const entry = control(menu.contentItem, "spotlightView.disableHelper")
        compare(entry.visible, data.shown)
        compare(control(menu.contentItem, "spotlightView.disableHelperDivider").visible, data.shown)
        menu.close()
        tryCompare(menu, "opened", false)
    }

    // The footer sets the summary beside the clean button whenever both fit its width (here
    // a footer well under 420 wide).
    function test_footerSideBySideWhenItFits_data() {
        return [
            { tag: "fits", width: 460, sideBySide: true },
        ]
    }

    function test_footerSideBySideWhenItFits(data) {
        const holder = page("ready")
        holder.anchors.fill = undefined
        holder.width = data.width
        holder.height = 1200
        const view = holder.view
        const clean = control(view, "spotlightView.clean")
        const size = control(view, "spotlightView.selectedSize")
        const beside = () => clean.mapToItem(view, 0, 0).y < size.mapToItem(view, 0, 0).y + size.height
        tryVerify(() => view.width === data.width && clean.parent.width > 100 && beside() === data.sideBySide, 3000,
                  "button " + (data.sideBySide ? "beside" : "under") + " the summary")
        compare(Math.abs(clean.width - clean.parent.width) < 1, !data.sideBySide)
    }

    function test_rebuildOnlyAfterItsConfirmation() {
        const holder = page("ready")
        const view = holder.view
        const section = control(view, "spotlightView.rebuildSection")
        verify(!section.visible)
        // It fades in and out, and is gone once faded out.
        mouseClick(control(view, "spotlightView.maintenanceToggle"))
        tryCompare(section, "opacity", 1)
        verify(section.visible)
        mouseClick(control(view, "spotlightView.maintenanceToggle"))
        tryCompare(section, "visible", false)
        mouseClick(control(view, "spotlightView.maintenanceToggle"))
        tryCompare(section, "opacity", 1)
        mouseClick(control(view, "spotlightView.rebuild"))
        tryCompare(view.rebuildAlert, "presented", true)
        compare(holder.preview.rebuildCount, 0)
        view.rebuildAlert.cancelButton.clicked()
        tryCompare(view.presenter, "confirmingRebuild", false)
        compare(holder.preview.rebuildCount, 0)

        mouseClick(control(view, "spotlightView.rebuild"))
        tryCompare(view.rebuildAlert, "presented", true)
        view.rebuildAlert.confirmButton.clicked()
        tryCompare(holder.preview, "rebuildCount", 1)
        tryCompare(control(view, "spotlightView.indexMessage"), "text", Texts.t("索引重建已提交，可能需要几分钟才能完成。"))
        tryCompare(view.presenter, "headline", Texts.t("上次结果，请刷新占用"))
    }

    function test_cleanTheChosenCachesAfterTheConfirmation() {
        const holder = page("ready")
        const view = holder.view
        const clean = control(view, "spotlightView.clean")
        verify(clean.enabled)
        mouseClick(control(view, "spotlightView.row.Tracker 3 缓存"))
        tryCompare(control(view, "spotlightView.selection"), "text", Texts.f("已选 %lld / %lld 项", [1, 2]))
        mouseClick(clean)
        tryCompare(view.cleanAlert, "presented", true)
        view.cleanAlert.confirmButton.clicked()
        tryCompare(holder.preview, "cleanCount", 1)
        tryCompare(view.presenter.rows, "count", 1)
        tryCompare(control(view, "spotlightView.lastMessage"), "text",
                   Texts.f("已移入废纸篓 %lld 项 · %@", [1, Texts.bytes(48300000)]))
    }

    // Cleaned by keys, the page keeps the keys: on the cache left after the first clean, on
    // the read button once none is left; never on the clean button it disabled.
    function test_keysStayOnThePageAfterAClean() {
        const holder = page("ready")
        const view = holder.view
        const focused = () => testCase.Window.window.activeFocusItem
        const clean = control(view, "spotlightView.clean")
        mouseClick(control(view, "spotlightView.row.Tracker 3 缓存"))
        tryCompare(control(view, "spotlightView.selection"), "text", Texts.f("已选 %lld / %lld 项", [1, 2]))
        for (const left of [1, 0]) {
            clean.forceActiveFocus(Qt.TabFocusReason)
            pressOn(clean, Qt.Key_Space)
            tryCompare(view.cleanAlert, "presented", true)
            view.cleanAlert.confirmButton.forceActiveFocus(Qt.TabFocusReason)
            pressOn(view.cleanAlert.confirmButton, Qt.Key_Space)
            tryCompare(view.presenter.rows, "count", left)
            if (left > 0) {
                tryVerify(() => focused() && focused().rowID !== undefined, 5000,
                          "the cache left has the keys: " + focused())
                compare(focused().rowTitle, "Tracker 3 缓存")
                pressOn(focused(), Qt.Key_Space)
                tryCompare(control(view, "spotlightView.selection"), "text", Texts.f("已选 %lld / %lld 项", [1, 1]))
            } else {
                tryVerify(() => focused() && focused().objectName === "spotlightView.readCaches", 5000,
                          "the read button has the keys: " + focused())
            }
        }
    }

    function test_consoleSkinsConfirmInTheirDialog() {
        testCase.Window.window.Skin.skin = "cyberpunk"
        const holder = page("ready")
        const view = holder.view
        verify(control(view, "spotlightView.codeLabel").visible)
        const clean = control(view, "spotlightView.clean")
        mouseClick(clean)
        const dialog = control(view, "spotlightView.cleanDialog")
        tryCompare(dialog, "isPresented", true)
        compare(view.cleanAlert.presented, false)
        view.presenter.cancelClean()
        tryCompare(dialog, "isPresented", false)
    }
}
