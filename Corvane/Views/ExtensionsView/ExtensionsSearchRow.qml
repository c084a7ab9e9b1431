import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Corvane

// The search row of the extensions list: the field, and while a search is typed its match
// counter and the button that clears it.
Item {
    id: row

    required property ExtensionsPagePresenter presenter

    readonly property bool desktopControls: Skin.style.controlDesign === SkinStyle.DesktopDesign

    objectName: "extensionsView.searchRow"
    implicitHeight: searchRow.implicitHeight + 16

    // The outline is centred on the field's edge.
    SkinSurface {
        anchors.fill: parent
        anchors.margins: -1
        inset: 1
        shape: SkinSurface.ContinuousRect
        radius: 8
        fills: [row.desktopControls ? Skin.palette.controlBackground : SkinKit.fade(Skin.palette.panelBackground, 0.78)]
        stroke: row.desktopControls ? SkinKit.fade(Skin.palette.label, 0.12) : Skin.palette.glow
        strokeWidth: 1
    }

    RowLayout {
        id: searchRow
        x: 10
        y: 8
        width: parent.width - 20
        spacing: 8

        SkinSymbol {
            name: "magnifyingglass"
            size: 13
            color: Skin.palette.secondaryLabel
            Layout.preferredWidth: 13
            Layout.preferredHeight: 13
        }
        TextInput {
            id: search
            objectName: "extensionsView.search"
            text: row.presenter.query
            onTextEdited: row.presenter.query = text
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.emphasis
            color: Skin.palette.label
            selectionColor: SkinKit.fade(Skin.palette.accent, 0.4)
            clip: true
            Layout.fillWidth: true
            Accessible.role: Accessible.EditableText
            Accessible.name: Texts.t("搜索扩展")

            Text {
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                visible: search.text.length === 0
                text: Texts.t("搜索扩展、宿主 App 或用途")
                textFormat: Text.PlainText
                font: search.font
                color: Skin.palette.tertiaryLabel
            }
        }
        Text {
            objectName: "extensionsView.matchCounter"
            visible: row.presenter.showsMatchCounter
            text: row.presenter.matchText
            textFormat: Text.PlainText
            font.family: Fonts.mono
            font.pixelSize: Skin.style.size.small
            color: Skin.palette.secondaryLabel
            Accessible.name: row.presenter.matchAccessibleText
        }
        T.AbstractButton {
            id: clear
            objectName: "extensionsView.clearSearch"
            visible: row.presenter.showsMatchCounter
            focusPolicy: Qt.TabFocus
            implicitWidth: 14
            implicitHeight: 14
            Accessible.name: Texts.t("清除搜索")
            onClicked: row.presenter.clearQuery()
            background: Item {}
            contentItem: Item {}

            SkinSymbol {
                anchors.fill: parent
                name: "xmark.circle.fill"
                size: 12
                color: Skin.palette.secondaryLabel
            }
            SkinToolTip {
                visible: clear.hovered
                text: Texts.t("清除搜索")
            }
            SkinFocusRing {
                control: clear
            }
        }
    }
}
