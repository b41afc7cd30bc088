// The list of objects that the engine reports visible: a fixed pool of nodes, so that visibility changes
// never allocate, and a queue of objects waiting for a node while the pool is used up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

// T keeps the node it is on: T::GetVisibleListNode() and T::SetVisibleListNode(VisibleListNode<T>*).
template <class T> struct VisibleListNode {
    VisibleListNode* next = nullptr;
    VisibleListNode* previous = nullptr;
    T* object = nullptr;
    bool inUse = false;
};

template <class T> class VisibleList {
public:
    using Node = VisibleListNode<T>;
    static constexpr size_t kDefaultCapacity = 1000;

    explicit VisibleList(size_t capacity = kDefaultCapacity) : m_pool(capacity)
    {
        m_waiting.reserve(capacity);
        BuildFreeList();
    }
    VisibleList(const VisibleList&) = delete;
    VisibleList& operator=(const VisibleList&) = delete;

    // Puts the object on the list: true when it got a node now. Nothing for an object that has one or
    // already waits; with the pool used up it waits for the next node that comes free.
    bool Add(T& object)
    {
        if (object.GetVisibleListNode() != nullptr)
            return false;
        if (m_free == nullptr) {
            if (std::find(m_waiting.begin(), m_waiting.end(), &object) == m_waiting.end())
                m_waiting.push_back(&object);
            return false;
        }
        Take(object);
        return true;
    }
    // Takes the object off the list, or out of the queue. Its node goes to the first waiting object, which
    // is returned (null when none waited or the object had no node).
    T* Remove(T& object)
    {
        Node* node = object.GetVisibleListNode();
        if (node == nullptr) {
            m_waiting.erase(std::remove(m_waiting.begin(), m_waiting.end(), &object), m_waiting.end());
            return nullptr;
        }
        Unlink(*node);
        object.SetVisibleListNode(nullptr);
        if (m_waiting.empty())
            return nullptr;
        T* next = m_waiting.front();
        m_waiting.erase(m_waiting.begin());
        Take(*next);
        return next;
    }
    // Every node back to the free list, the queue emptied; the objects are told they have none.
    void Release()
    {
        for (Node* node = m_first; node != nullptr; node = node->next)
            node->object->SetVisibleListNode(nullptr);
        m_first = m_last = nullptr;
        m_count = 0;
        m_waiting.clear();
        BuildFreeList();
    }

    // The used nodes in the order they were taken.
    Node* First() const { return m_first; }
    size_t Count() const { return m_count; }
    size_t WaitingCount() const { return m_waiting.size(); }
    size_t Capacity() const { return m_pool.size(); }

private:
    // Chains the whole pool into the free list; touches no object, so T may still be incomplete here.
    void BuildFreeList()
    {
        m_free = nullptr;
        for (size_t i = m_pool.size(); i-- > 0;) {
            m_pool[i] = Node{};
            m_pool[i].next = m_free;
            m_free = &m_pool[i];
        }
    }
    void Take(T& object)
    {
        Node* node = m_free;
        m_free = node->next;
        node->object = &object;
        node->inUse = true;
        node->next = nullptr;
        node->previous = m_last;
        (m_last != nullptr ? m_last->next : m_first) = node;
        m_last = node;
        ++m_count;
        object.SetVisibleListNode(node);
    }
    void Unlink(Node& node)
    {
        (node.previous != nullptr ? node.previous->next : m_first) = node.next;
        (node.next != nullptr ? node.next->previous : m_last) = node.previous;
        node = Node{};
        node.next = m_free;
        m_free = &node;
        --m_count;
    }

    std::vector<Node> m_pool;
    Node* m_free = nullptr;
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    size_t m_count = 0;
    std::vector<T*> m_waiting; // first come, first served
};
