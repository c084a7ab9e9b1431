import QtQuick
import QtQuick.Layouts
import Corvane

// The console status bar idle, after a clean, and during a scan with its log open.
GalleryPageFrame {
    id: page

    GalleryCaption { text: "idle · overview" }
    ConsoleStatusBar {
        Layout.fillWidth: true
        section: "overview"
    }

    GalleryCaption { text: "after a clean · history" }
    ConsoleStatusBar {
        id: cleaned
        Layout.fillWidth: true
        section: "history"
        Component.onCompleted: lastOperation = { id: "op-1", bytes: 1500000, trashedCount: 3, restoredCount: 0 }
    }

    GalleryCaption { text: "scanning · results, log open" }
    ConsoleStatusBar {
        id: scanning
        Layout.fillWidth: true
        section: "clean"
        Component.onCompleted: {
            scanning.scanning = true
            const titles = ["Xcode DerivedData", "npm 缓存", "Homebrew 下载", "浏览器缓存", "系统日志"]
            for (let i = 0; i < titles.length; ++i)
                scanning.progress = { completedRules: i, totalRules: 40, currentRuleTitle: titles[i] }
            scanning.progress = { completedRules: 5, totalRules: 40, currentRuleTitle: "Cargo 注册表缓存" }
            scanning.showLog = true
        }
    }

    Item { implicitHeight: 250 }
}
