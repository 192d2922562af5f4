#pragma once
#include <functional>
#include <memory>
#include <string>

namespace pf {

// Offers a file or an image to other applications: the desktop's opener gets the file, and its
// end stands for the system's sheet closing (the options menu for a file, the preview for an
// image), when the completion function runs. One share at a time: a new one replaces the stored
// completion function and controller.
class ShareDelegate {
public:
    using Completion = std::function<void()>;

    ShareDelegate();
    ~ShareDelegate();

    // _name is the name shown for the file; _path its absolute path. A path that names no file
    // does nothing (the completion function is kept but not called).
    void openFileFromView(const std::string& _name, const std::string& _path, Completion _callback);
    void openImageFromView(const std::string& _name, const std::string& _path, Completion _callback);
    // A preview of the file, without a completion function.
    void previewDocumentWithURL(const std::string& _path);

    // The system's sheet calls: the first for an image share only, the second for a file share
    // only; each lets the controller go and calls the completion function.
    void documentInteractionControllerDidEndPreview();
    void documentInteractionControllerDidDismissOptionsMenu();
    void documentInteractionControllerDidDismissOpenInMenu() {}

    bool isImageShared() const { return m_imageShared; }
    // The current share's controller: its name and type identifier; empty when none.
    const std::string& sharedName() const;
    const std::string& sharedType() const;

private:
    struct Controller {
        std::string name;
        std::string typeIdentifier;
    };
    void open(const std::string& _name, const std::string& _path, Completion _callback, bool _image);
    void finish();

    Completion m_callback;
    bool m_imageShared = false;
    // Shared with the opener's pending exit call: a replaced or released controller ends nothing.
    std::shared_ptr<Controller> m_controller;
};

} // namespace pf
