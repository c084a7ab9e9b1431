pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Corvane

// 05 DUPES: the folders in which the scan compares duplicate files.
SettingsSection {
    id: section

    required property AppSettings settings
    required property SettingsEditor editor

    readonly property bool console: Skin.style.console

    number: "05"
    title: "重复文件"
    code: "DUPES"

    SettingsNote {
        visible: section.settings.duplicateRoots.length === 0
        key: "还没有选择目录。重复文件只在指定目录内比对，默认不扫描。"
        Layout.fillWidth: true
    }
    ColumnLayout {
        visible: section.settings.duplicateRoots.length > 0
        spacing: 8
        Layout.fillWidth: true
        Repeater {
            objectName: "settings.duplicateRoots"
            model: section.settings.duplicateRoots
            delegate: RowLayout {
                id: row
                required property string modelData
                spacing: 8
                Layout.fillWidth: true
                Text {
                    visible: section.console
                    text: ">"
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.small
                    font.bold: true
                    color: SkinKit.fade(Skin.palette.accent, 0.6)
                }
                Text {
                    text: SettingsKit.shownPath(row.modelData)
                    textFormat: Text.PlainText
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                    font.family: Fonts.mono
                    font.pixelSize: Skin.style.size.running
                    color: Skin.palette.label
                    Layout.fillWidth: true
                    Layout.minimumWidth: 40
                }
                SettingsTextButton {
                    objectName: "settings.duplicateRoots.remove"
                    text: section.console ? "[DEL]" : Texts.t("移除")
                    onClicked: section.editor.removeDuplicateRoot(row.modelData)
                }
            }
        }
    }
    SkinButton {
        objectName: "settings.duplicateRoots.add"
        text: section.console ? "+ ADD PATH" : Texts.t("添加文件夹…")
        onClicked: picker.open()
    }

    DuplicateFolderPicker {
        id: picker
        title: Texts.t("选择要比对重复文件的目录")
        onChosen: paths => section.editor.addDuplicateRoots(paths)
    }
}
