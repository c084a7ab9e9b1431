import QtQuick
import Corvane

ThemedPageBackground {
    showsHazard: true
}
