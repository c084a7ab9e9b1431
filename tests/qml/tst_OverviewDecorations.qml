import QtQuick
import QtTest
import Corvane

// The overview kit's decorations are passed over by assistive tools, lettering included.
TestCase {
    id: testCase
    name: "OverviewDecorations"
    when: windowShown
    width: 500
    height: 300

    Component {
        id: brassComponent
        BrassEngineBase { width: 420; height: 110 }
    }

    Component {
        id: resonanceComponent
        ResonanceOverviewBackdrop { width: 500; height: 300 }
    }

    function host() {
        return testCase.Window.window.contentItem
    }

    function textsUnder(item) {
        let found = []
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.font !== undefined && c.text !== undefined)
                found.push(c)
            found = found.concat(textsUnder(c))
        }
        return found
    }

    function test_letteringIsHiddenFromAssistiveTools_data() {
        return [
            { tag: "brass machinery", component: brassComponent, texts: 2 },
            { tag: "resonance backdrop", component: resonanceComponent, texts: 2 },
        ]
    }

    function test_letteringIsHiddenFromAssistiveTools(data) {
        const decoration = createTemporaryObject(data.component, host())
        verify(decoration.Accessible.ignored)
        const texts = textsUnder(decoration)
        compare(texts.length, data.texts)
        for (const text of texts)
            verify(text.Accessible.ignored, text.text)
    }
}
