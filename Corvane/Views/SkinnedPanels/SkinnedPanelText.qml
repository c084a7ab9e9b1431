import QtQuick
import Corvane

// Plain monospaced text of a skinned panel.
Text {
    textFormat: Text.PlainText
    font.family: Fonts.mono
}
