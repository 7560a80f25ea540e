#pragma once

#include <QKeyCombination>

#include <functional>
#include <memory>

// A key combination that reaches the program wherever the focus is. One key at a time: a new
// registration replaces the previous one.
class GlobalHotKey
{
public:
    virtual ~GlobalHotKey() = default;
    // Function keys alone, or a digit or letter with Control and Alt. False when the desktop
    // refuses the key (another program holds it) or offers no global keys; nothing is reported.
    virtual bool registerKey(QKeyCombination key) = 0;
    virtual void unregisterKey() = 0;

    // Runs on the GUI thread, after the key press has been handled.
    void setActivated(std::function<void()> activated) { m_activated = std::move(activated); }

protected:
    void activate() const
    {
        if (m_activated)
            m_activated();
    }

private:
    std::function<void()> m_activated;
};

// A key grab on the X server when the program runs on X11; elsewhere (Wayland, offscreen) one
// that registers nothing.
std::unique_ptr<GlobalHotKey> createGlobalHotKey();
