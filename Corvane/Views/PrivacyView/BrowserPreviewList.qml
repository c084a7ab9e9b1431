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
        // No rows built ahead of the viewport: Qt 6.4 cancels a row still being built after
        // the rows changed by its old place, which is gone ("DelegateModel::cancel").
        cacheBuffer: 0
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
        font.pixelSize: Skin.style.size.section
        color: Skin.palette.secondaryLabel
    }
}
