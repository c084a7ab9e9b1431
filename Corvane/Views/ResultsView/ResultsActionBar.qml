import QtQuick
import Corvane

// The bar along the bottom of the results page: select the safe items, deselect all, the
// selection's count, size and hint, and the clean button (which only prepares the plan;
// the page confirms it).
//   model  ScanModel
// Signals:
//   cleanRequested()  after the clean button asked the model for a plan
Item {
    id: bar

    property ScanModel model

    signal cleanRequested()

    objectName: "resultsActionBar"
    implicitWidth: 800
    implicitHeight: 54
}
