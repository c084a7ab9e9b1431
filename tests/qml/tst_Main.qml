import QtQuick
import QtTest

TestCase {
    name: "Placeholder"
    function test_truth() { compare(1 + 1, 2) }
}
