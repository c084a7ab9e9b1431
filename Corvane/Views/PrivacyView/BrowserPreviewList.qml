import QtQuick
import QtQuick.Controls
import Corvane

// One tab's rows, built as they scroll into view, or its empty text.
Item {
    id: box

    property alias model: list.model
    property alias delegate: list.delegate
    property string emptyText

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        spacing: 0
        ScrollBar.vertical: SkinScrollBar {
            policy: ScrollBar.AlwaysOn
        }
    }

    Text {
        anchors.centerIn: parent
        visible: list.count === 0
        text: box.emptyText
        textFormat: Text.PlainText
        font.family: Skin.style.fonts.page
        font.pixelSize: Skin.style.size.callout
        color: Skin.palette.secondaryLabel
    }
}
