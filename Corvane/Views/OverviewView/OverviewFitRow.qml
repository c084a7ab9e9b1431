import QtQuick

// Two parts on one line, the first at the leading and the second at the trailing edge at
// least `minimumGap` apart, or stacked (leading-aligned, `stackSpacing` apart) when the
// line is too narrow for both.
Item {
    id: fit

    property real minimumGap: 12
    property real stackSpacing: 8

    readonly property Item first: children.length > 0 ? children[0] : null
    readonly property Item second: children.length > 1 ? children[1] : null
    readonly property real firstWidth: first ? first.implicitWidth : 0
    readonly property real secondWidth: second && second.visible ? second.implicitWidth : 0
    readonly property bool hasSecond: second !== null && second.visible
    readonly property bool wide: !hasSecond || firstWidth + minimumGap + secondWidth <= width
    readonly property real firstHeight: first ? first.height : 0
    readonly property real secondHeight: hasSecond ? second.height : 0

    implicitWidth: firstWidth + (hasSecond ? minimumGap + secondWidth : 0)
    implicitHeight: wide ? Math.max(firstHeight, secondHeight) : firstHeight + stackSpacing + secondHeight

    Binding {
        target: fit.first
        property: "width"
        value: Math.min(fit.firstWidth, fit.width)
        when: fit.first !== null
    }
    Binding {
        target: fit.first
        property: "y"
        value: fit.wide ? (fit.height - fit.firstHeight) / 2 : 0
        when: fit.first !== null
    }
    Binding {
        target: fit.second
        property: "width"
        value: Math.min(fit.secondWidth, fit.width)
        when: fit.second !== null
    }
    Binding {
        target: fit.second
        property: "x"
        value: fit.wide ? fit.width - fit.secondWidth : 0
        when: fit.second !== null
    }
    Binding {
        target: fit.second
        property: "y"
        value: fit.wide ? (fit.height - fit.secondHeight) / 2 : fit.firstHeight + fit.stackSpacing
        when: fit.second !== null
    }
}
