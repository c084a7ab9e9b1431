import QtQuick
import Corvane

// The cyberpunk overview page ground: near-black, a pink 24-pt grid and a faint pink glow
// from the top-leading corner.
OverviewDecoration {
    objectName: "cyberpunkOverviewBackground"
    design: OverviewDecoration.CyberpunkBackground
    enabled: false
    Accessible.ignored: true
}
