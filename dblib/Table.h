#pragma once
// CTable: the small associative table of the system (watched tables, user lists, list-position maps).
// Key and value pairs in insertion order, kept in two parallel arrays and searched linearly from index 0;
// keys need not be unique and every search answers with the first match. Tables hold a few dozen entries.
//
// K and V are the stored types, KA and VA the types in which a key and a value are passed (as with MFC's
// CArray<TYPE, ARG_TYPE>). Keys and values are compared with ==: CString compares byte for byte,
// case-sensitive.
//
// Lookup, KeyOf, GetKeyAt and GetValueAt on a missing key, value or index give a default-constructed
// K or V.

#include <cstddef>
#include <vector>

template <class K, class KA, class V, class VA>
class CTable {
public:
    void Add(KA key, VA value)
    {
        m_keys.push_back(K(key));
        m_values.push_back(V(value));
    }

    // Index of the first entry whose key (value) equals the argument; -1 when there is none.
    int IndexOf(KA key) const { return FirstIndex(m_keys, key); }
    int IndexOfValue(VA value) const { return FirstIndex(m_values, value); }

    V Lookup(KA key) const { return GetValueAt(IndexOf(key)); }
    K KeyOf(VA value) const { return GetKeyAt(IndexOfValue(value)); }

    K GetKeyAt(int index) const { return InRange(index) ? m_keys[static_cast<std::size_t>(index)] : K(); }
    V GetValueAt(int index) const { return InRange(index) ? m_values[static_cast<std::size_t>(index)] : V(); }

    // Number of entries.
    int GetSize() const { return static_cast<int>(m_keys.size()); }

    // Empties the table (the login and rights layer refill theirs).
    void RemoveAll()
    {
        m_keys.clear();
        m_values.clear();
    }

private:
    bool InRange(int index) const { return index >= 0 && static_cast<std::size_t>(index) < m_keys.size(); }

    template <class T, class A> static int FirstIndex(const std::vector<T>& items, const A& wanted)
    {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (items[i] == wanted)
                return static_cast<int>(i);
        }
        return -1;
    }

    std::vector<K> m_keys;
    std::vector<V> m_values;
};
