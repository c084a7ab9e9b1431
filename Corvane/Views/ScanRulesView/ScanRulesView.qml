pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// The scan rules page: the user's own scan folders, the exclusions and the switches of the
// built-in rules. Every change is written to the settings at once and counts from the next
// scan on.
SkinPage {
    id: page

    required property AppSettings settings
    required property ScanController scanController

    readonly property bool console: Skin.style.console
    readonly property alias editor: rulesEditor

    objectName: "scanRulesView"
    spacing: 16

    SettingsEditor {
        id: rulesEditor
        settings: page.settings
        scanController: page.scanController
    }

    ScanRulesHeader {
        Layout.fillWidth: true
    }
    ScanRulesCounters {
        visible: page.console
        custom: page.settings.customScanRules.length
        excluded: page.settings.scanExclusions.length
        disabled: rulesEditor.builtinRuleCount - rulesEditor.enabledBuiltinRules.length
        total: rulesEditor.builtinRuleCount
        Layout.fillWidth: true
    }

    ScanRulesSection {
        objectName: "scanRules.folders"
        number: "[01]"
        title: "自定义扫描"
        symbol: "folder.badge.plus"
        addTitle: "添加目录"
        Layout.fillWidth: true
        onAddClicked: folderPicker.open()

        ScanRulesNote {
            visible: page.settings.customScanRules.length === 0
            key: "还没有自定义扫描目录。"
            Layout.fillWidth: true
        }
        Repeater {
            model: page.settings.customScanRules
            delegate: FolderRuleRow {
                required property var modelData
                rule: modelData
                editor: rulesEditor
                Layout.fillWidth: true
            }
        }
        ScanRulesNote {
            objectName: "scanRules.protectedFolders"
            visible: rulesEditor.protectedFolderRulePaths.length > 0
            key: "受保护的个人文件夹（文档、图片、音乐、桌面、视频）中的文件不会被清理，这些目录的规则找不到任何内容："
            // Qt 6.4's qmllint knows no array methods on string lists.
            // qmllint disable type
            text: Texts.t(key) + SettingsKit.shownPath(rulesEditor.protectedFolderRulePaths.join("、"))
            // qmllint enable type
            textFormat: Text.PlainText
            color: Skin.palette.orange
            Layout.fillWidth: true
        }
        ScanRulesNote {
            key: "只扫描这些目录下超过指定天数的文件；仍需在「清理清单」中逐项确认。"
            Layout.fillWidth: true
        }
    }

    ScanRulesSection {
        objectName: "scanRules.exclusions"
        number: "[02]"
        title: "排除路径"
        symbol: "nosign"
        addTitle: "添加排除路径"
        Layout.fillWidth: true
        onAddClicked: exclusionPicker.open()

        ScanRulesNote {
            visible: page.settings.scanExclusions.length === 0
            key: "还没有排除路径。"
            Layout.fillWidth: true
        }
        Repeater {
            model: page.settings.scanExclusions
            delegate: ExclusionRow {
                required property var modelData
                exclusion: modelData
                editor: rulesEditor
                Layout.fillWidth: true
            }
        }
        ScanRulesNote {
            key: "排除路径不会出现在扫描结果中；右侧开关决定是否包含子目录。"
            Layout.fillWidth: true
        }
    }

    // The rule table's rows reach far below the view: only those near it are built, and only
    // that part of the card is painted.
    ScanRulesSection {
        id: builtinSection
        objectName: "scanRules.builtin"
        number: "[03]"
        title: "内置规则"
        symbol: "list.bullet"
        itemSpacing: 8
        shownArea: page.shownPart(builtinSection)
        Layout.fillWidth: true

        ScanRulesNote {
            key: "停用后下次扫描不再执行该规则。"
            Layout.fillWidth: true
        }
        PageRows {
            id: builtinRows
            objectName: "scanRules.builtinRows"
            part: page.shownPart(builtinRows)
            model: rulesEditor.builtinRules
            delegate: BuiltinRuleRow {
                required property var modelData
                width: builtinRows.width
                rule: modelData
                editor: rulesEditor
                enabledIds: rulesEditor.enabledBuiltinRules
            }
            Layout.fillWidth: true
        }
    }

    ScanRulesStatusLine {
        visible: page.console
        Layout.fillWidth: true
    }
    Item { implicitHeight: 8 }

    overlays: [
        DuplicateFolderPicker {
            id: folderPicker
            objectName: "scanRules.folderPicker"
            title: Texts.t("选择要加入自定义扫描的目录")
            onChosen: paths => rulesEditor.addFolderRules(paths)
        },
        DuplicateFolderPicker {
            id: exclusionPicker
            objectName: "scanRules.exclusionPicker"
            title: Texts.t("选择要排除的文件或目录")
            Component.onCompleted: browser.includesFiles = true
            onChosen: paths => rulesEditor.addExclusions(paths)
        }
    ]
}
