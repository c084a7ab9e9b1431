pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The list card of the extensions page: the search row with its match counter, the totals,
// then the purpose groups with their extensions, or a note that nothing matches.
SkinCard {
    id: card

    required property ExtensionsPagePresenter presenter

    objectName: "extensionsView.list"

    contentItem: ColumnLayout {
        spacing: 0

        ExtensionsSearchRow {
            presenter: card.presenter
            Layout.fillWidth: true
            Layout.margins: 12
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Layout.leftMargin: 14
            Layout.rightMargin: 14
            Layout.bottomMargin: 12
            Text {
                objectName: "extensionsView.counts"
                text: card.presenter.countText
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                Layout.fillWidth: true
            }
            SkinSpinner {
                objectName: "extensionsView.rescanning"
                visible: card.presenter.isScanning
                running: visible
                implicitWidth: 12
                implicitHeight: 12
            }
        }

        SkinDivider {
            Layout.fillWidth: true
        }

        Repeater {
            model: card.presenter.hasMatches ? card.presenter.rows : null
            delegate: ExtensionListRow {
                presenter: card.presenter
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            objectName: "extensionsView.noMatch"
            visible: !card.presenter.hasMatches
            spacing: 8
            Layout.fillWidth: true
            Layout.margins: 26

            SkinSymbol {
                name: "magnifyingglass"
                size: 25
                color: Skin.palette.secondaryLabel
                Layout.preferredWidth: 25
                Layout.preferredHeight: 25
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                text: Texts.t("没有匹配的扩展")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.section
                font.weight: Font.DemiBold
                color: Skin.palette.label
                Layout.alignment: Qt.AlignHCenter
            }
            Text {
                text: Texts.t("试试扩展名称、宿主 App、版本或扩展 ID。")
                textFormat: Text.PlainText
                font.family: Skin.style.fonts.page
                font.pixelSize: Skin.style.size.running
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            SkinButton {
                objectName: "extensionsView.noMatchClear"
                text: Texts.t("清除搜索")
                onClicked: card.presenter.clearQuery()
                Layout.alignment: Qt.AlignHCenter
            }
        }
    }
}
