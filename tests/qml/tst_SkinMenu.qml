import QtQuick
import QtTest
import Corvane

// A skinned menu whose content measures itself only once it shows, opened near the window's
// bottom: each way of placing it is taken again as its size settles, so that the grown menu
// still lies inside the window and over its anchor or point.
KeysTestCase {
    id: testCase
    name: "SkinMenu"
    when: windowShown
    width: 600
    height: 400

    Component {
        id: hostComponent
        Item {
            property alias anchor: anchor
            property alias menu: menu
            property alias content: content
            anchors.fill: parent

            Item {
                id: anchor
                x: 100
                y: 260
                width: 300
                height: 40
            }
            SkinMenu {
                id: menu
                contentItem: Item {
                    id: content
                    implicitWidth: 200
                    implicitHeight: 50
                }
            }
        }
    }

    function test_placementFollowsTheSettledSize_data() {
        return [
            { tag: "at a point", open: (menu, anchor) => menu.openAt(anchor, 150, 20), point: [250, 280] },
            { tag: "below", open: (menu, anchor) => menu.openFor(anchor, true), point: [100, 280] },
            { tag: "beside", open: (menu, anchor) => menu.openFor(anchor, false), point: [250, 280] },
        ]
    }
    function test_placementFollowsTheSettledSize(data) {
        const host = createTemporaryObject(hostComponent, testCase.Window.window.contentItem)
        verify(host)
        data.open(host.menu, host.anchor)
        tryVerify(() => host.menu.opened)
        const small = host.menu.y
        // The content learns its size now.
        host.content.implicitHeight = 150
        const menu = host.menu
        const at = menu.background.mapToItem(null, 0, 0)
        const where = data.tag + ": " + at.x + "," + at.y + " " + menu.width + "x" + menu.height + ", first at y " + small
        compare(menu.height, 162, where)
        verify(at.y >= 0 && at.y + menu.height <= testCase.height, "inside the window: " + where)
        if (data.tag !== "below")
            verify(at.y <= data.point[1] && at.y + menu.height >= data.point[1], "over the point: " + where)
        else
            verify(at.y + menu.height <= host.anchor.y, "above its anchor once there is no room below: " + where)
        menu.close()
        tryVerify(() => !menu.visible)
    }
}
