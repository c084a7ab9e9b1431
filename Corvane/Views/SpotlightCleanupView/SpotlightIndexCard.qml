import QtQuick
import QtQuick.Layouts
import Corvane

// The index card: the size column (what the index takes on disk, read-only, its status)
// beside the status column (what the size read is doing or needs, the next step, the daemon,
// the last read, the maintenance), stacked when they do not fit side by side.
SkinCard {
    id: card

    property SpotlightPagePresenter presenter
    property color accent
    property SpotlightDress dress

    readonly property bool sideBySide: width >= 570

    objectName: "spotlightView.indexCard"
    cornerRadius: 14
    frostedTone: "blue"

    // One element for assistive tools, its columns reachable inside it.
    Accessible.role: Accessible.Grouping
    Accessible.name: Texts.t("系统索引")

    contentItem: GridLayout {
        columns: card.sideBySide ? 2 : 1
        columnSpacing: 0
        rowSpacing: 0

        SpotlightSizeColumn {
            Layout.fillWidth: true
            Layout.fillHeight: card.sideBySide
            Layout.preferredWidth: card.sideBySide ? 340 : -1
            Layout.minimumWidth: card.sideBySide ? 270 : 0
            presenter: card.presenter
            accent: card.accent
            dress: card.dress
        }
        SpotlightStatusColumn {
            Layout.fillWidth: true
            Layout.preferredWidth: card.sideBySide ? 360 : -1
            Layout.minimumWidth: card.sideBySide ? 300 : 0
            presenter: card.presenter
            accent: card.accent
            dress: card.dress
        }
    }
}
