#pragma once

// The global instance pointer of a window, owned by the window: set when the
// window is made, emptied when it goes (unless another window took it since).
// A window holds one as its last member; whoever makes the window, the menu
// dispatch or a test, finds the pointer set.
template <class W>
class GlobalInstance
{
public:
    GlobalInstance(W *&global, W *window) : m_global(global), m_window(window) { global = window; }
    ~GlobalInstance()
    {
        if (m_global == m_window)
            m_global = nullptr;
    }
    GlobalInstance(const GlobalInstance &) = delete;
    GlobalInstance &operator=(const GlobalInstance &) = delete;

private:
    W *&m_global;
    W *m_window;
};
