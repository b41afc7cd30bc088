// The registration of an engine singleton that other engine code reaches through its class.
#pragma once

// The instance registers itself while it lives: Get returns the most recently built one, or null once it is
// gone. Engine start-up builds each singleton once; tests may build their own.
template <class T> class EngineSingleton {
public:
    static T* Get() { return static_cast<T*>(s_instance); }

protected:
    // The base is registered, not the T under construction: it is cast only once built.
    EngineSingleton() { s_instance = this; }
    ~EngineSingleton()
    {
        if (s_instance == this)
            s_instance = nullptr;
    }
    EngineSingleton(const EngineSingleton&) = delete;
    EngineSingleton& operator=(const EngineSingleton&) = delete;

private:
    static inline EngineSingleton* s_instance = nullptr;
};
