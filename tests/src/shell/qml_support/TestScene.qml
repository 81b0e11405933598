import QtQuick 2.11

// The 3D scene's camera and preview controls, recording what is asked.
QtObject {
    property int currentCamera: 2
    property int previewMode: 2
    property bool highResCutPreviews: false
    property bool isOpenGLES: false
    property bool cameraChanged: false
    property var calls: []
    function isCameraChanged() { return cameraChanged }
    function switchUserCamera(camera) { calls = calls.concat(["switch " + camera]); currentCamera = camera }
    function resetUserCamera(camera) { calls = calls.concat(["reset " + camera]); cameraChanged = false }
    function zoomDeltaAboutCenter(delta) {}
    function zoomToFit() {}
}
