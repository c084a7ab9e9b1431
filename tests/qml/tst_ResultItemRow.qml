import QtQuick
import QtTest
import Corvane

// A result row's name and the tag that tells equal names apart share the line: neither is cut
// while room is left, and when both are long the tag takes half.
TestCase {
    id: testCase
    name: "ResultItemRow"
    when: windowShown
    width: 600
    height: 200

    Component {
        id: rowComponent
        ResultItemRow {
            itemId: "a"
            path: "/home/user/.cargo/registry/index/index.crates.io-6f17d22bba15001f"
            sizeText: "246 KB"
        }
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found, name)
        return found
    }

    function test_nameAndTagShareTheLine_data() {
        const longName = "index.crates.io-6f17d22bba15001f-and-a-much-longer-tail-of-the-folder"
        const longTag = ".cargo/registry/index/index.crates.io-6f17d22bba15001f/cache"
        return [
            { tag: "both fit", width: 600, title: "index", distinction: "cache", titleCut: false, tagCut: false },
            { tag: "long name, short tag", width: 360, title: longName, distinction: "cache", titleCut: true, tagCut: false },
            { tag: "short name, long tag", width: 360, title: "index", distinction: longTag, titleCut: false, tagCut: true },
            { tag: "both long", width: 360, title: longName, distinction: longTag, titleCut: true, tagCut: true },
            { tag: "no tag", width: 360, title: longName, distinction: "", titleCut: true, tagCut: false },
        ]
    }

    function test_nameAndTagShareTheLine(data) {
        const row = createTemporaryObject(rowComponent, testCase.Window.window.contentItem,
                                          { width: data.width, title: data.title, distinction: data.distinction })
        const title = child(row, "resultItemRow.title")
        const tag = child(row, "resultItemRow.distinction")
        const line = title.parent
        waitForRendering(row)
        tryVerify(() => line.width > 0)
        compare(title.truncated, data.titleCut, "name cut")
        compare(tag.visible, data.distinction.length > 0)
        if (!tag.visible) {
            compare(title.width, line.width)
            return
        }
        compare(child(row, "resultItemRow.distinctionText").truncated, data.tagCut, "tag cut")
        if (data.titleCut && data.tagCut)
            verify(Math.abs(tag.width - line.width / 2) < 1, "both long: the tag takes half the line")
        compare(tag.x, title.width + 6)
        // Something cut means the line is used to its end.
        if (data.titleCut || data.tagCut)
            verify(Math.abs(tag.x + tag.width - line.width) < 1, "line used: " + (tag.x + tag.width) + " of " + line.width)
    }

    // The fixture's desktop entry, whose icon the test's icon theme holds.
    function fixtureEntry(name) {
        return decodeURIComponent(Qt.resolvedUrl("../fixtures/icon-data/applications/" + name).toString().replace(/^file:\/\//, ""))
    }

    function test_ownerIconOrKindSymbol_data() {
        return [
            { tag: "owner with an icon", ownerApp: fixtureEntry("org.example.Owner.desktop"), image: true },
            { tag: "no owner", ownerApp: "", image: false },
        ]
    }

    // An owner's icon replaces the kind symbol; without one the symbol shows and nothing is
    // asked of the icon provider (the runner fails on its warning).
    function test_ownerIconOrKindSymbol(data) {
        const row = createTemporaryObject(rowComponent, testCase.Window.window.contentItem,
                                          { width: 500, title: "Owner", kindSymbol: "folder", ownerApp: data.ownerApp })
        const icon = child(row, "resultItemRow.ownerIcon")
        const symbol = child(row, "resultItemRow.kindSymbol")
        waitForRendering(row)
        if (data.image)
            tryCompare(icon, "status", Image.Ready)
        else
            compare(icon.status, Image.Null)
        compare(icon.visible, data.image)
        compare(symbol.visible, !data.image)
    }
}
