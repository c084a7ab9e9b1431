pragma ComponentBehavior: Bound

import QtQuick
import Corvane

// The sheet's header: four step dots (the current one wide, earlier ones filled) and "跳过".
Item {
    id: header

    required property OnboardingGuide guide

    // The row is as high as its tallest item: the dots or the text of "跳过" (the button's
    // larger click area reaches past it).
    implicitHeight: 20 + row.height + 14
    height: implicitHeight

    Row {
        id: dots
        objectName: "onboardingHeader.dots"
        x: header.guide.margin
        anchors.verticalCenter: row.verticalCenter
        spacing: 5

        Repeater {
            model: 4
            delegate: Rectangle {
                id: dot
                required property int index
                readonly property bool current: index === header.guide.presenter.step
                objectName: "onboardingHeader.dot" + index
                width: current ? 24 : 7
                height: 7
                radius: 3.5
                color: index <= header.guide.presenter.step ? header.guide.accent
                                                        : header.guide.tint(header.guide.secondaryText, 0.18)
                Behavior on width {
                    enabled: !header.guide.reduceMotion
                    NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
                }
                Behavior on color {
                    enabled: !header.guide.reduceMotion
                    ColorAnimation { duration: 200; easing.type: Easing.InOutQuad }
                }
            }
        }
    }

    Item {
        id: row
        y: 20
        width: parent.width
        height: Math.max(7, skip.implicitContentHeight)
    }

    OnboardingTextButton {
        id: skip
        objectName: "onboardingHeader.skip"
        anchors.right: parent.right
        anchors.rightMargin: header.guide.margin
        anchors.verticalCenter: row.verticalCenter
        text: Texts.t("跳过")
        pixelSize: Skin.style.size.secondary
        textColor: header.guide.secondaryText
        onClicked: header.guide.finishWithoutScan()
    }
}
