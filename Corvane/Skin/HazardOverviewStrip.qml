import QtQuick
import Corvane

// The overview kit's hazard strip: `color` crossed by black stripes 6 wide every 14, leaning
// right. Its height is the user's.
OverviewDecoration {
    design: OverviewDecoration.HazardStripes
    enabled: false
    Accessible.ignored: true
}
