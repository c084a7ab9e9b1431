import QtQuick
import Corvane

// A part of the panel found by its file name in the module, created with `properties`;
// inactive when no such file exists (or no name is given).
Loader {
    id: part

    property string name
    property var properties: ({})
    readonly property url url: name.length > 0 ? PanelTexts.partUrl(name) : ""

    active: url.toString().length > 0
    onUrlChanged: load()
    onPropertiesChanged: load()
    Component.onCompleted: load()

    function load() {
        if (part.url.toString().length > 0)
            part.setSource(part.url, part.properties);
        else
            part.source = "";
    }
}
