pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The command-line mode of the uninstaller page: the source chips above the package list and
// the selected package's details, side by side from 600 points of width, stacked below that.
Item {
    id: view

    required property CommandLineUninstallerPresenter presenter

    objectName: "commandLineUninstallerView"

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        Flickable {
            objectName: "commandLineUninstallerView.sources"
            contentWidth: sourceBar.implicitWidth
            contentHeight: sourceBar.implicitHeight
            implicitHeight: sourceBar.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            Layout.fillWidth: true

            SkinChipRow {
                id: sourceKeys
                objectName: "commandLineUninstallerView.sourceChips"
                implicitWidth: sourceBar.implicitWidth
                implicitHeight: sourceBar.implicitHeight
                count: view.presenter.sourceOptions.length
                chosenIndex: {
                    const options = view.presenter.sourceOptions
                    for (let i = 0; i < options.length; ++i) {
                        if (options[i] === view.presenter.source)
                            return i
                    }
                    return -1
                }

                Row {
                    id: sourceBar
                    padding: 1
                    spacing: 7

                    Repeater {
                        model: view.presenter.sourceOptions

                        CLIPackageSourceChip {
                            required property int index
                            required property string modelData
                            objectName: "commandLineUninstallerView.source." + (modelData || "all")
                            title: view.presenter.sourceTitle(modelData)
                            selected: view.presenter.source === modelData
                            keys: sourceKeys
                            focus: sourceKeys.currentIndex === index
                            onClicked: view.presenter.chooseSource(modelData)
                        }
                    }
                }
            }
        }

        Item {
            id: split
            objectName: "commandLineUninstallerView.split"
            readonly property bool wide: width >= 600
            Layout.fillWidth: true
            Layout.fillHeight: true

            SkinCard {
                id: listCard
                objectName: "commandLineUninstallerView.listPane"
                cornerRadius: 12
                frostedTone: "cool"
                width: split.wide ? Math.max(0.4 * split.width, 270) : split.width
                height: split.wide ? split.height : Math.max(0.4 * split.height, 80)
                contentItem: CLIPackageList {
                    presenter: view.presenter
                }
            }

            SkinCard {
                objectName: "commandLineUninstallerView.detailPane"
                cornerRadius: 12
                frostedTone: "cool"
                x: split.wide ? listCard.width + 16 : 0
                y: split.wide ? 0 : listCard.height + 12
                width: split.wide ? split.width - listCard.width - 16 : split.width
                height: split.wide ? split.height : split.height - listCard.height - 12
                contentItem: CLIPackageDetail {
                    presenter: view.presenter
                    clip: true
                }
            }
        }
    }
}
