import QtQuick
import Corvane

// The page background alone, as pages see it.
ThemedPageBackground {
    showsHazard: false
}
