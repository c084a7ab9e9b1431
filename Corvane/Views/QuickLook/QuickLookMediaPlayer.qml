import QtQuick
import QtMultimedia
import Corvane

// Audio or video of the preview; playback starts by itself, a click or Space pauses or
// resumes it.
Item {
    id: player

    property url source

    objectName: "quickLookMediaPlayer"
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: Texts.t("播放 / 暂停")
    Accessible.onPressAction: player.toggle()
    Keys.onSpacePressed: player.toggle()
    Keys.onReturnPressed: player.toggle()

    function toggle() {
        media.playbackState === MediaPlayer.PlayingState ? media.pause() : media.play()
    }

    MediaPlayer {
        id: media
        source: player.source
        videoOutput: output
        audioOutput: AudioOutput {}
        onSourceChanged: if (String(source).length > 0) play()
        Component.onCompleted: if (String(source).length > 0) play()
    }

    VideoOutput {
        id: output
        anchors.fill: parent
        anchors.margins: 12
        visible: media.hasVideo
    }

    SkinSymbol {
        anchors.centerIn: parent
        visible: !media.hasVideo
        name: "play.fill"
        size: 56
        color: Skin.palette.secondaryLabel
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 14
        // Qt 6.4's qmllint knows no qlonglong, the type of the player's times.
        // qmllint disable type
        text: Math.floor(media.position / 60000) + ":" + String(Math.floor(media.position / 1000) % 60).padStart(2, "0")
              + (media.duration > 0 ? " / " + Math.floor(media.duration / 60000) + ":"
                                      + String(Math.floor(media.duration / 1000) % 60).padStart(2, "0") : "")
        // qmllint enable type
        font.family: Fonts.mono
        font.pixelSize: Skin.style.size.footnote
        color: Skin.palette.secondaryLabel
    }

    MouseArea {
        anchors.fill: parent
        onClicked: player.toggle()
    }

    SkinFocusRing {
        control: player
        spread: -2
    }
}
