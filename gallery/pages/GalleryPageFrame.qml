import QtQuick
import QtQuick.Layouts
import Corvane

// A page of the gallery: the skin's page background behind a padded column of sections.
Item {
    id: frame

    default property alias content: column.data
    property bool showsHazard: false

    implicitHeight: column.implicitHeight + 40

    ThemedPageBackground {
        anchors.fill: parent
        showsHazard: frame.showsHazard
    }

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: frame.width - 40
        spacing: 14
    }
}
