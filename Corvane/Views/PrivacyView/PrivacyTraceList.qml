pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The found traces, one card each, as one Tab stop: Up/Down (Home/End) move between the
// cards, Space or Return ticks the current one, and the ring sits on the current card, which
// the page scrolls into view.
Item {
    id: list

    property RecordListModel model
    // Shows an item of the page (the current card) when the arrows move onto it.
    signal revealRequested(Item item)
    signal toggled(string traceID)

    readonly property int count: repeater.count
    property int currentIndex: 0
    readonly property Item currentCard: repeater.count > 0 ? repeater.itemAt(Math.min(currentIndex, repeater.count - 1)) : null

    objectName: "privacyView.traceList"
    implicitHeight: cards.implicitHeight
    // Emptied while it has the focus (its model goes while the page hides it), it stays a Tab
    // stop until the focus leaves: Qt keeps the focus item in the chain.
    activeFocusOnTab: count > 0 || activeFocus
    Accessible.role: Accessible.List
    Accessible.name: Texts.t("隐私")

    onCountChanged: currentIndex = Math.max(0, Math.min(currentIndex, count - 1))
    // Qt 6.4's qmllint sees Qt.callLater as a plain value, not as a method.
    // qmllint disable type
    onActiveFocusChanged: if (activeFocus) Qt.callLater(list.showCurrent)
    onCurrentIndexChanged: Qt.callLater(list.showCurrent)
    // qmllint enable type

    Keys.onUpPressed: move(currentIndex - 1)
    Keys.onDownPressed: move(currentIndex + 1)
    Keys.onSpacePressed: toggleCurrent()
    Keys.onReturnPressed: toggleCurrent()
    Keys.onEnterPressed: toggleCurrent()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Home)
            move(0)
        else if (event.key === Qt.Key_End)
            move(count - 1)
        else
            return
        event.accepted = true
    }

    function move(index) {
        if (count > 0)
            currentIndex = Math.max(0, Math.min(count - 1, index))
    }

    function toggleCurrent() {
        const card = currentCard as PrivacyGroupCard
        if (card && card.tickable)
            list.toggled(card.traceID)
    }

    function showCurrent() {
        if (list.activeFocus && currentCard)
            list.revealRequested(currentCard)
    }

    ColumnLayout {
        id: cards
        width: parent.width
        spacing: 16

        Repeater {
            id: repeater
            model: list.model
            delegate: PrivacyGroupCard {
                id: card
                required property int index
                Layout.fillWidth: true
                onToggled: list.toggled(traceID)
                SkinFocusRing {
                    control: list
                    current: card.index === list.currentIndex
                }
            }
        }
    }
}
