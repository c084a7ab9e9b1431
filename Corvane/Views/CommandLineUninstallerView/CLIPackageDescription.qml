import QtQuick
import QtQuick.Layouts
import Corvane

// The scrolling description of the selected package: header, figures, dependency impact,
// install location with copy, the exact uninstall command and what the uninstall does.
ColumnLayout {
    id: description

    required property CommandLineUninstallerPresenter presenter

    readonly property var detail: presenter.detail
    readonly property color accent: Skin.palette.accent

    objectName: "cliPackageDescription"
    spacing: 0

    component SectionTitle: Text {
        textFormat: Text.PlainText
        font.family: Fonts.sans
        font.pixelSize: Skin.style.size.small
        font.weight: Font.DemiBold
        color: Skin.palette.secondaryLabel
    }
    // A section's bottom edge: the section keeps a point less of its bottom padding for it.
    component Rule: SkinDivider {
        Layout.fillWidth: true
    }
    component Figure: ColumnLayout {
        property string title
        property string value
        spacing: 4
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.rightMargin: 8
        Text {
            text: parent.title
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.secondary
            font.weight: Font.Medium
            color: Skin.palette.secondaryLabel
        }
        Text {
            text: parent.value
            textFormat: Text.PlainText
            // The system's design under classic and precision.
            font.family: Skin.style.fonts.page
            font.pixelSize: Skin.style.size.section
            font.weight: Font.DemiBold
            color: Skin.palette.label
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }
    component Effect: RowLayout {
        property string text
        spacing: 7
        Layout.fillWidth: true
        Rectangle {
            implicitWidth: 4
            implicitHeight: 4
            radius: 2
            color: Skin.palette.accent
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
        }
        Text {
            text: parent.text
            textFormat: Text.PlainText
            font.family: Fonts.sans
            font.pixelSize: Skin.style.size.secondary
            color: Skin.palette.secondaryLabel
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }

    ColumnLayout {
        spacing: 0
        Layout.margins: 20
        Layout.fillWidth: true

        // Header
        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            SkinSurface {
                implicitWidth: 48
                implicitHeight: 48
                shape: SkinSurface.ContinuousRect
                radius: 12
                fills: [SkinKit.fade(description.accent, 0.1)]
                stroke: SkinKit.fade(description.accent, 0.18)
                strokeWidth: 0.8
                strokeInside: true
                Layout.alignment: Qt.AlignTop

                SkinSymbol {
                    anchors.centerIn: parent
                    name: description.detail.symbol || "terminal"
                    size: Skin.style.size.pageFigure
                    color: description.accent
                }
            }

            Column {
                id: titleColumn
                spacing: 4
                // Its width comes from the row, never from its own (width-bound) children.
                Layout.preferredWidth: 0
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop

                Row {
                    spacing: 7
                    width: parent.width
                    Text {
                        id: nameText
                        objectName: "cliPackageDescription.name"
                        text: description.detail.name || ""
                        textFormat: Text.PlainText
                        font.family: Skin.style.fonts.title
                        font.pixelSize: Skin.style.display.detailTitle
                        font.bold: true
                        color: Skin.palette.label
                        elide: Text.ElideRight
                        width: Math.min(Math.ceil(nameMetrics.advanceWidth) + 2, Math.max(0, parent.width - versionText.width - 7))
                        // The natural width: an elided text's own implicit width can lag behind.
                        TextMetrics {
                            id: nameMetrics
                            font: nameText.font
                            text: nameText.text
                        }
                    }
                    Text {
                        id: versionText
                        text: description.detail.version || ""
                        textFormat: Text.PlainText
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.secondaryLabel
                        anchors.baseline: nameText.baseline
                    }
                }
                Text {
                    width: parent.width
                    text: description.detail.summary || ""
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.secondaryLabel
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    wrapMode: Text.Wrap
                }
                Row {
                    spacing: 5
                    topPadding: 2
                    CLIPackagePill {
                        text: description.detail.badge || ""
                        tint: description.accent
                        verticalPadding: 2
                    }
                    CLIPackagePill {
                        text: description.detail.sourceLabel || ""
                        tint: Skin.palette.secondaryLabel
                        verticalPadding: 2
                    }
                }
            }

            // The link is an item around its row, so that its focus ring fills it without
            // being one of the row's laid-out children.
            Item {
                id: homepageLink
                objectName: "cliPackageDescription.homepage"
                visible: description.detail.hasHomepage === true
                implicitWidth: linkRow.implicitWidth
                implicitHeight: linkRow.implicitHeight
                activeFocusOnTab: true
                Accessible.role: Accessible.Link
                Accessible.name: description.detail.homepageText || ""
                Accessible.description: description.detail.homepageTooltip || ""
                Accessible.onPressAction: description.presenter.openHomepage()
                Keys.onSpacePressed: description.presenter.openHomepage()
                Keys.onReturnPressed: description.presenter.openHomepage()
                // Only as wide as the host name and its arrow: a layout fills by default, and
                // the spare width would open a gap between the two.
                Layout.fillWidth: false
                Layout.preferredWidth: implicitWidth
                Layout.alignment: Qt.AlignTop
                Layout.leftMargin: 8
                Layout.maximumWidth: 180

                RowLayout {
                    id: linkRow
                    anchors.fill: parent
                    spacing: 4

                    Text {
                        objectName: "cliPackageDescription.homepageText"
                        text: description.detail.homepageText || ""
                        textFormat: Text.PlainText
                        font.family: Fonts.sans
                        font.pixelSize: Skin.style.size.secondary
                        font.weight: Font.Medium
                        color: description.accent
                        elide: Text.ElideRight
                        Layout.maximumWidth: 160
                    }
                    SkinSymbol {
                        objectName: "cliPackageDescription.homepageArrow"
                        name: "arrow.up.right"
                        size: Skin.style.size.fine
                        color: description.accent
                    }
                }
                HoverHandler {
                    id: linkHover
                    cursorShape: Qt.PointingHandCursor
                }
                TapHandler {
                    onTapped: description.presenter.openHomepage()
                }
                SkinToolTip {
                    visible: linkHover.hovered
                    text: description.detail.homepageTooltip || ""
                }
                SkinFocusRing {
                    control: homepageLink
                }
            }
        }

        // Figures
        RowLayout {
            objectName: "cliPackageDescription.figures"
            spacing: 0
            Layout.topMargin: 16
            Layout.bottomMargin: 1
            Layout.fillWidth: true
            Figure {
                title: Texts.t("安装占用")
                value: description.detail.sizeText || ""
            }
            SkinDivider {
                implicitHeight: 28
            }
            Figure {
                title: Texts.t("依赖")
                value: description.detail.dependencyFigure || ""
            }
            SkinDivider {
                implicitHeight: 28
            }
            Figure {
                title: Texts.t("安装时间")
                value: description.detail.installText || ""
            }
        }
        Rule {}

        // Dependency impact
        ColumnLayout {
            objectName: "cliPackageDescription.impact"
            visible: description.detail.listsDependencies === true
            spacing: 6
            Layout.topMargin: 12
            Layout.bottomMargin: 9
            Layout.fillWidth: true
            SectionTitle {
                text: Texts.t("依赖影响")
            }
            RowLayout {
                spacing: 5
                SkinSymbol {
                    name: description.detail.hasDependents ? "exclamationmark.triangle.fill" : "checkmark.circle.fill"
                    size: Skin.style.size.secondary
                    color: description.detail.hasDependents ? Skin.palette.orange : Skin.palette.green
                }
                Text {
                    objectName: "cliPackageDescription.impactLabel"
                    text: description.detail.hasDependents ? description.detail.dependentsLabel
                                                           : Texts.t("没有被其他已安装包依赖")
                    textFormat: Text.PlainText
                    font.family: Fonts.sans
                    font.pixelSize: Skin.style.size.secondary
                    font.weight: Font.Medium
                    color: description.detail.hasDependents ? Skin.palette.orange : Skin.palette.green
                }
            }
            Text {
                visible: description.detail.hasDependents === true
                text: description.detail.dependentsNames || ""
                textFormat: Text.PlainText
                font.family: Fonts.mono
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                maximumLineCount: 2
                elide: Text.ElideRight
                wrapMode: Text.Wrap
                Layout.topMargin: 4
                Layout.fillWidth: true
            }
            Text {
                text: Texts.t("卸载不会自动移除共享依赖；如果其他软件仍在使用这些依赖，它们会保留。")
                textFormat: Text.PlainText
                font.family: Fonts.sans
                font.pixelSize: Skin.style.size.secondary
                color: Skin.palette.secondaryLabel
                wrapMode: Text.Wrap
                Layout.topMargin: 5
                Layout.fillWidth: true
            }
        }
        Rule {
            visible: description.detail.listsDependencies === true
        }

        // Install location
        ColumnLayout {
            spacing: 6
            Layout.topMargin: 12
            Layout.bottomMargin: 9
            Layout.fillWidth: true
            SectionTitle {
                text: Texts.t("安装位置")
            }
            SkinSurface {
                shape: SkinSurface.ContinuousRect
                radius: 6
                fills: [SkinKit.fade(Skin.palette.label, 0.045)]
                implicitHeight: locationRow.implicitHeight + 14
                Layout.fillWidth: true
                RowLayout {
                    id: locationRow
                    x: 9
                    width: parent.width - 18
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 8
                    Text {
                        objectName: "cliPackageDescription.location"
                        text: description.detail.locationText || ""
                        textFormat: Text.PlainText
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.secondary
                        color: Skin.palette.secondaryLabel
                        elide: Text.ElideMiddle
                        Layout.fillWidth: true
                    }
                    SkinSymbol {
                        id: copyButton
                        objectName: "cliPackageDescription.copy"
                        name: "doc.on.doc"
                        size: Skin.style.size.small
                        color: Skin.palette.secondaryLabel
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: Texts.t("复制路径")
                        Accessible.onPressAction: description.presenter.copyLocation()
                        Keys.onSpacePressed: description.presenter.copyLocation()
                        Keys.onReturnPressed: description.presenter.copyLocation()
                        HoverHandler {
                            id: copyHover
                        }
                        TapHandler {
                            onTapped: description.presenter.copyLocation()
                        }
                        SkinToolTip {
                            visible: copyHover.hovered
                            text: Texts.t("复制路径")
                        }
                        SkinFocusRing {
                            control: copyButton
                        }
                    }
                }
            }
        }
        Rule {}

        // Uninstall command
        ColumnLayout {
            spacing: 6
            Layout.topMargin: 12
            Layout.bottomMargin: 9
            Layout.fillWidth: true
            SectionTitle {
                text: Texts.t("卸载命令")
            }
            SkinSurface {
                shape: SkinSurface.ContinuousRect
                radius: 6
                fills: [SkinKit.fade(description.accent, 0.055)]
                implicitHeight: commandRow.implicitHeight + 16
                Layout.fillWidth: true
                RowLayout {
                    id: commandRow
                    x: 10
                    width: parent.width - 20
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 7
                    Text {
                        text: "$"
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.small
                        color: description.accent
                    }
                    Text {
                        objectName: "cliPackageDescription.command"
                        text: description.detail.commandText || ""
                        textFormat: Text.PlainText
                        font.family: Fonts.mono
                        font.pixelSize: Skin.style.size.small
                        color: Skin.palette.label
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                }
            }
        }
        Rule {}

        // After the uninstall
        ColumnLayout {
            spacing: 6
            Layout.topMargin: 12
            Layout.bottomMargin: 10
            Layout.fillWidth: true
            SectionTitle {
                text: Texts.t("卸载后")
            }
            Effect {
                text: Texts.t("删除安装目录与可执行链接")
            }
            Effect {
                text: Texts.t("保留 Shell 配置、缓存和用户数据")
            }
            Effect {
                text: description.detail.keptDependenciesText || ""
            }
        }
    }
}
