import QtQuick
import QtQuick.Layouts
import Corvane

// What the index takes on disk: the figure (secondary while it is an earlier result), that
// it takes no part in the cache clean, and the indexing status.
Item {
    id: column

    property SpotlightPagePresenter presenter
    property color accent
    property SpotlightDress dress

    objectName: "spotlightView.sizeColumn"
    implicitWidth: rows.implicitWidth + 48
    implicitHeight: Math.max(230, rows.implicitHeight + 48)

    SkinSurface {
        anchors.fill: parent
        shape: column.dress.cardShape
        radius: column.dress.cardRadius
        cut: column.dress.cardCut
        fills: [{
            stops: column.dress.ownAccent
                   ? [0, SkinKit.fade(column.accent, Skin.palette.dark ? 0.15 : 0.10), 1, SkinKit.fade(column.accent, 0.025)]
                   : [0, Skin.palette.gradientTop, 1, Skin.palette.panelBackground],
            direction: SkinSurface.Diagonal
        }]
    }

    ColumnLayout {
        id: rows
        x: 24
        y: 24
        width: column.width - 48
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            SkinSurface {
                implicitWidth: 32
                implicitHeight: 32
                shape: SkinSurface.ContinuousRect
                radius: 8
                fills: [SkinKit.fade(column.accent, 0.1)]
                SkinSymbol {
                    anchors.centerIn: parent
                    width: size
                    height: size
                    size: Skin.style.size.cardTitle
                    name: "externaldrive"
                    color: column.accent
                }
            }
            Text {
                text: Texts.t("系统索引")
                font.family: column.dress.titleFamily
                font.pixelSize: Skin.style.display.figureSmall
                font.weight: Font.DemiBold
                color: Skin.palette.label
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 8 }
            SkinSurface {
                implicitWidth: badge.implicitWidth + 18
                implicitHeight: badge.implicitHeight + 10
                shape: SkinSurface.Capsule
                fills: [SkinKit.fade(column.accent, 0.1)]
                Row {
                    id: badge
                    anchors.centerIn: parent
                    spacing: 4
                    SkinSymbol {
                        anchors.verticalCenter: parent.verticalCenter
                        width: size
                        height: size
                        size: column.dress.codeLabelSize
                        name: "lock.fill"
                        color: Skin.palette.label
                    }
                    Text {
                        text: Texts.t("只读")
                        font.family: column.dress.pageFamily
                        font.pixelSize: column.dress.codeLabelSize
                        font.weight: Font.Medium
                        color: Skin.palette.label
                    }
                }
            }
        }

        ColumnLayout {
            spacing: 6
            Text {
                objectName: "spotlight.index.size"
                text: column.presenter.sizeText
                font.family: column.dress.sizeFamily
                font.pixelSize: column.presenter.sizeTextIsLong ? column.dress.longFigureSize : column.dress.figureSize
                font.weight: Font.DemiBold
                color: column.presenter.isSizeStale ? column.dress.secondaryText(Skin.palette) : column.accent
            }
            Text {
                text: Texts.t("不参与缓存清理")
                font.family: column.dress.pageFamily
                font.pixelSize: Skin.style.size.running
                color: column.dress.secondaryText(Skin.palette)
            }
        }

        SkinSurface {
            objectName: "spotlightView.healthPill"
            implicitWidth: pill.implicitWidth + 18
            implicitHeight: pill.implicitHeight + 10
            shape: SkinSurface.Capsule
            fills: [SkinKit.fade(Skin.palette.panelBackground, 0.55)]
            Row {
                id: pill
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6
                    height: 6
                    radius: 3
                    color: column.dress.toneColor(column.presenter.healthTone, column.accent, Skin.palette)
                }
                Text {
                    objectName: "spotlightView.healthTitle"
                    text: column.presenter.healthTitle
                    font.family: column.dress.pageFamily
                    font.pixelSize: column.dress.countSize
                    font.weight: Font.Medium
                    color: Skin.palette.label
                }
            }
        }

        Text {
            objectName: "spotlightView.missingTool"
            visible: column.presenter.locateToolMissing
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: Texts.t("未安装文件名索引工具：安装 plocate（或 mlocate）后才有索引可读取和重建。")
            font.family: column.dress.pageFamily
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.orange
        }
    }
}
