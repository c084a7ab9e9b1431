import QtQuick
import QtQuick.Templates as T
import Corvane

// Card and panel chrome in the current skin around `contentItem`. The card is exactly as
// large as its content: it neither pads, sizes nor clips it; every mark sits inside.
//
//   SkinCard { cornerRadius: 12; contentItem: ColumnLayout { … } }
T.Control {
    id: card

    property real cornerRadius: 12
    // Tint of the classic frosted card: "cool", "white" or "blue".
    property string frostedTone: "cool"
    // The part of the card whose surface is painted, in the card's units (its shadows around
    // it); empty for all of it. For cards far taller than their page's view.
    property rect shownArea

    objectName: "skinCard"
    padding: 0
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    background: SkinCardSurface {
        cornerRadius: card.cornerRadius
        frostedTone: card.frostedTone
        shownArea: card.shownArea
    }

    SkinCardMarks {
        anchors.fill: parent
        z: 1
        cornerRadius: card.cornerRadius
    }
}
