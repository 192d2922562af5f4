/*
 * Shares a file through the desktop's opener and runs a completion function when the opener ends.
 * Both public share calls go through open, which remembers the kind of share; the opener's exit
 * then takes the matching sheet call, which leads to finish. The Controller object marks the share
 * as still current.
 */
#include "tarnel/modules/pf/ShareDelegate.h"

#include "platform/services/SystemActions.h"

namespace pf {

namespace {

// Gives the getters below something that outlives the call to return by reference.
const std::string kNone;

} // namespace

ShareDelegate::ShareDelegate() = default;

ShareDelegate::~ShareDelegate() = default;

void ShareDelegate::openFileFromView(const std::string& _name, const std::string& _path, Completion _callback)
{
    open(_name, _path, std::move(_callback), false);
}

void ShareDelegate::openImageFromView(const std::string& _name, const std::string& _path, Completion _callback)
{
    open(_name, _path, std::move(_callback), true);
}

void ShareDelegate::open(const std::string& _name, const std::string& _path, Completion _callback, bool _image)
{
    m_imageShared = _image;
    m_callback = std::move(_callback);
    auto controller = std::make_shared<Controller>(Controller{_name, _image ? "public.image" : "public.content"});
    std::weak_ptr<Controller> weak = controller;
    const bool opened = Kelvane::Platform::OpenFile(_path, [this, weak](int) {
        // The delegate holds the only lasting reference to the controller, so an expired one means
        // the share was finished or replaced, or the delegate itself is gone. This test must
        // therefore come before any use of this.
        if (weak.expired())
            return;
        if (m_imageShared)
            documentInteractionControllerDidEndPreview();
        else
            documentInteractionControllerDidDismissOptionsMenu();
    });
    if (opened)
        m_controller = std::move(controller);
}

void ShareDelegate::previewDocumentWithURL(const std::string& _path)
{
    Kelvane::Platform::OpenFile(_path);
}

void ShareDelegate::documentInteractionControllerDidEndPreview()
{
    if (m_imageShared)
        finish();
}

void ShareDelegate::documentInteractionControllerDidDismissOptionsMenu()
{
    if (!m_imageShared)
        finish();
}

void ShareDelegate::finish()
{
    // Released before the completion function runs, so a later opener exit for this share is
    // ignored.
    m_controller.reset();
    if (m_callback)
        m_callback();
}

const std::string& ShareDelegate::sharedName() const
{
    return m_controller != nullptr ? m_controller->name : kNone;
}

const std::string& ShareDelegate::sharedType() const
{
    return m_controller != nullptr ? m_controller->typeIdentifier : kNone;
}

} // namespace pf
