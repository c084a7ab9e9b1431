pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Corvane

// The list card: the heading with the visible count, the filter and the order, one row per
// visible backup (or the filtered-empty note), and a footnote. Up and Down move the choice.
SkinCard {
    id: card

    property IPhoneBackupPagePresenter presenter
    property IPhoneBackupDress dress
    property color accent
    property color panelFill
    readonly property bool oneLine: width - 36 >= heading.implicitWidth + 8 + controls.implicitWidth + 10

    objectName: "iphoneBackupView.listCard"
    cornerRadius: 14
    padding: 18
    focusPolicy: Qt.StrongFocus
    activeFocusOnTab: true
    Accessible.name: Texts.t("本机备份")

    Keys.onUpPressed: presenter.selectNeighbour(-1)
    Keys.onDownPressed: presenter.selectNeighbour(1)

    SkinFocusRing {
        control: card
    }

    // The content's ids make it immediate, not deferred; nothing needs the deferral.
    contentItem: ColumnLayout { // qmllint disable deferred-property-id
        spacing: 12

        GridLayout {
            columns: card.oneLine ? 3 : 1
            columnSpacing: 10
            rowSpacing: 10
            Layout.fillWidth: true

            RowLayout {
                id: heading
                spacing: 8
                Text {
                    text: Texts.t("本机备份")
                    textFormat: Text.PlainText
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.size.heading
                    font.weight: Font.DemiBold
                    color: Skin.palette.label
                }
                Rectangle {
                    implicitWidth: count.implicitWidth + 14
                    implicitHeight: count.implicitHeight + 4
                    radius: height / 2
                    color: SkinKit.fade(card.accent, 0.12)
                    Text {
                        id: count
                        objectName: "iphoneBackupView.visibleCount"
                        anchors.centerIn: parent
                        text: card.presenter.visibleCount
                        textFormat: Text.PlainText
                        font.family: card.dress.pageFamily
                        font.pixelSize: Skin.style.size.secondary
                        font.weight: Font.DemiBold
                        color: card.accent
                    }
                }
            }
            Item {
                visible: card.oneLine
                Layout.fillWidth: true
                Layout.minimumWidth: 8
            }
            IPhoneBackupListControls {
                id: controls
                presenter: card.presenter
                dress: card.dress
                accent: card.accent
                panelFill: card.panelFill
            }
        }

        ColumnLayout {
            objectName: "iphoneBackupView.rows"
            visible: card.presenter.rows.count > 0
            spacing: 8
            Layout.fillWidth: true
            Repeater {
                model: card.presenter.rows
                delegate: IPhoneBackupRow {
                    Layout.fillWidth: true
                    presenter: card.presenter
                    dress: card.dress
                    accent: card.accent
                    panelFill: card.panelFill
                }
            }
        }

        Rectangle {
            objectName: "iphoneBackupView.filteredEmpty"
            visible: card.presenter.rows.count === 0
            Layout.fillWidth: true
            implicitHeight: filteredEmpty.implicitHeight + 56
            radius: 12
            color: card.panelFill
            ColumnLayout {
                id: filteredEmpty
                anchors.centerIn: parent
                spacing: 10
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: Texts.t("当前筛选条件下没有需要留意的备份。")
                    textFormat: Text.PlainText
                    font.family: card.dress.pageFamily
                    font.pixelSize: Skin.style.size.emphasis
                    color: Skin.palette.secondaryLabel
                }
                SkinButton {
                    objectName: "iphoneBackupView.showAll"
                    Layout.alignment: Qt.AlignHCenter
                    text: Texts.t("显示全部")
                    onClicked: card.presenter.showAll()
                }
            }
        }

        Text {
            Layout.fillWidth: true
            Layout.topMargin: 2
            text: Texts.t("这些备份放在 ~/Library/Application Support/MobileSync/Backup 里；这里只管理这台电脑上的本地副本。")
            textFormat: Text.PlainText
            font.family: card.dress.pageFamily
            font.pixelSize: Skin.style.size.running
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
        }
    }
}
