import QtQuick
import QtQuick.Controls
import QtTest
import Corvane
import CorvaneTestKit

// Every page of the main window, after a scan, in the classic skin and a console skin: each
// click target carries an accessible role and name, each named control a name, and each item
// that Tab reaches draws the skin's focus ring (a list's ring sits on its current row).
Item {
    id: root
    width: 1000
    height: 690

    ShellPreview {
        id: preview
        content: "junk"
    }

    RootView {
        id: rootView
        anchors.fill: parent
        shell: preview.shell
    }

    TestCase {
        name: "KeyboardAccess"
        when: windowShown

        function isMouseArea(object) {
            return object instanceof MouseArea
        }

        function isTapHandler(object) {
            return object instanceof TapHandler
        }

        function isButton(object) {
            return object instanceof AbstractButton
        }

        function shown(item) {
            for (let p = item; p; p = p.parent) {
                if (!p.visible || p.opacity === 0)
                    return false
            }
            return true
        }

        function named(item) {
            if (!item)
                return false
            const accessible = item.Accessible
            return accessible.role !== Accessible.NoRole && accessible.name.length > 0
        }

        function describe(item) {
            const names = []
            for (let p = item; p && names.length < 4; p = p.parent)
                names.push(p.objectName.length > 0 ? p.objectName : String(p).replace(/\(.*$/, ""))
            return names.join(" < ")
        }

        // Walks the visible tree under `item` (its children and other held objects).
        // A ring is hidden until its control holds the focus, so it is collected before the
        // visibility check.
        function walk(item, found) {
            if (item.isFocusRing === true)
                found.rings.push(item)
            if (!item.visible || item.opacity === 0)
                return
            if (item.activeFocusOnTab && item.enabled)
                found.focusable.push(item)
            if (isMouseArea(item) && item.enabled)
                found.targets.push(item)
            if (isButton(item) && item.enabled)
                found.buttons.push(item)
            for (let i = 0; i < item.data.length; ++i) {
                const child = item.data[i]
                if (isTapHandler(child) && child.enabled)
                    found.targets.push(child.parent)
            }
            for (let i = 0; i < item.children.length; ++i)
                walk(item.children[i], found)
        }

        property int seenTargets: 0
        property int seenStops: 0

        function audit(scope) {
            const found = { rings: [], focusable: [], targets: [], buttons: [] }
            walk(rootView, found)
            seenTargets += found.targets.length
            seenStops += found.focusable.length
            const problems = []
            for (const target of found.targets) {
                if (target.Accessible.ignored)
                    continue
                if (!named(target) && !named(target.parent))
                    problems.push(scope + ": click target without role and name: " + describe(target))
            }
            for (const button of found.buttons) {
                if (button.Accessible.ignored)
                    continue
                if (button.Accessible.name.length === 0 && String(button.text || "").length === 0)
                    problems.push(scope + ": control without a name: " + describe(button))
            }
            for (const item of found.focusable) {
                if (!found.rings.some(ring => ring.control === item))
                    problems.push(scope + ": focusable without a focus ring: " + describe(item))
            }
            return problems
        }

        function test_everyPageNamesItsTargetsAndRingsItsStops() {
            verify(preview.scanNow())
            const sections = []
            for (let i = 0; i < rootView.sidebar.list.count; ++i)
                sections.push(rootView.sidebar.model.sectionAt(i))
            verify(sections.length > 10, sections.join(","))
            const problems = []
            for (const skin of ["classic", "cyberpunk"]) {
                root.Window.window.Skin.skin = skin
                for (const section of sections) {
                    rootView.navigator.selection = section
                    tryVerify(() => rootView.page.item !== null, 5000, section)
                    wait(0)
                    problems.push(...audit(skin + " " + section))
                }
            }
            root.Window.window.Skin.skin = "classic"
            verify(seenTargets > 0 && seenStops > 0, "the walk sees click targets and Tab stops")
            compare(problems.length, 0, "\n" + [...new Set(problems)].join("\n"))
        }
    }
}
