#pragma once
// The registry of the programs: keys in a hierarchy of paths ("software\Quorvex\Kalvor\Common") holding
// named text and 32-bit number values, kept in one text file per scope.
//
// Key paths and value names compare case-free (TextCase), as the programs spell them inconsistently;
// a key or value keeps the spelling it was first written with.
//
// File format (line-based UTF-8, meant to be read and, with care, edited by an administrator):
//     # comment
//     [software\Quorvex\Kalvor\Common]
//     InstallDir=s:/opt/kalvor
//     AskMode=d:1
// "s:" starts a text, "d:" a number (decimal, -2147483648 to 4294967295). Bytes that would break a line
// or are no valid UTF-8 are written as %HH, and so is "%" itself; in names also "=", "[" and "#".
// Backslashes stay as they are, so key paths and folder paths read naturally. The program rewrites the
// file from its content: comments added by hand do not survive the next write.
//
// Every access opens the file, does its one read or write and closes it again. A write changes only its
// one value in a freshly read copy under an exclusive flock on "<file>.lock", so two processes that write
// different values at the same time both keep theirs; reads take the shared lock. The file itself is
// rewritten in place, so that it keeps the owner, group and mode its administrator gave it, whichever
// clerk's program writes it. Before that the whole new content is written to "<file>.journal.new", synced
// and renamed to "<file>.journal"; the journal goes once the file holds it. While a journal is there (its
// writer died rewriting the file) readers take it for the store, and the next writer finishes the job: a
// crash leaves the old or the new store. Only a store that does not exist yet is made as a new file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

enum class RegistryScope {
    Machine, // the office's settings of this computer: KALVOR_REGISTRY, else /etc/kalvor/registry
    User     // the settings of one user: $XDG_CONFIG_HOME/kalvor/registry, else ~/.config/kalvor/registry
};

struct RegistryValue {
    enum class Type { String, Number };

    Type type = Type::String;
    std::string text;         // Type::String
    std::uint32_t number = 0; // Type::Number

    static RegistryValue String(std::string text);
    static RegistryValue Number(std::uint32_t number);

    // The value's data as a registry reader receives it: a text with its terminating zero byte,
    // a number as its 4 bytes, lowest first.
    std::string Data() const;

    bool operator==(const RegistryValue& other) const = default;
};

// The parsed content of one store file.
class RegistryContent {
public:
    struct Key {
        std::string path;
        std::vector<std::pair<std::string, RegistryValue>> values; // in the order first written
    };

    // Replaces the content by the parsed text; false with a message naming the line when the text is not
    // a store (the content is then empty).
    bool Parse(std::string_view text, std::string& error);
    std::string Serialize() const;

    const RegistryValue* Find(std::string_view keyPath, std::string_view name) const;
    bool HasKey(std::string_view keyPath) const;
    // Whether some key lies below the path (keys are stored by their whole paths, so a key may have
    // subkeys without an entry of its own).
    bool HasSubkeys(std::string_view keyPath) const;
    // Removes the key's own entry with its values; false when it has none.
    bool RemoveKey(std::string_view keyPath);
    // Sets the value, creating the key when it is missing.
    void Set(std::string_view keyPath, std::string_view name, RegistryValue value);

    const std::vector<Key>& Keys() const { return m_keys; }

private:
    Key* FindKey(std::string_view keyPath);
    const Key* FindKey(std::string_view keyPath) const;

    std::vector<Key> m_keys;
};

enum class StoreStatus {
    Ok,
    Missing, // no file, no such key or no such value
    Damaged, // the file is not a store; it is never overwritten
    Failed,  // the file or its lock could not be read or written
    Refused  // the machine store keeps this account out: he is not in the office's group, or its owner or mode
             // shuts the group out (the message says so, and what the administrator does about it)
};

struct StoreResult {
    StoreStatus status = StoreStatus::Ok;
    std::string message; // for Damaged, Failed and Refused: what went wrong, with the file's path

    bool Ok() const { return status == StoreStatus::Ok; }
};

class RegistryStore {
public:
    // A store in the given file with the permissions of the scope: the machine store is read and written by
    // the office's group (a new one gets mode 0660 and the group of its set-group-id folder), a user's store
    // by its owner alone (0600). A store that is there keeps its own owner, group and mode.
    RegistryStore(std::filesystem::path file, RegistryScope scope);

    // The file of a scope as the environment names it now.
    static std::filesystem::path DefaultFile(RegistryScope scope);
    static RegistryStore ForScope(RegistryScope scope) { return RegistryStore(DefaultFile(scope), scope); }

    const std::filesystem::path& File() const { return m_file; }
    RegistryScope Scope() const { return m_scope; }

    StoreResult Read(std::string_view keyPath, std::string_view name, RegistryValue& value) const;
    // The whole content; a missing file gives Ok with an empty content.
    StoreResult Load(RegistryContent& content) const;
    // Sets one value, creating the key, the file and its folder when missing. A value that is stored
    // already as given is not written again.
    StoreResult Write(std::string_view keyPath, std::string_view name, const RegistryValue& value) const;
    // Removes a key with its values, as one write. Missing when the key has no entry; Failed when keys lie
    // below it (they are removed first, from the leaves up).
    StoreResult DeleteKey(std::string_view keyPath) const;

private:
    // The content of the journal, when one is left (*journalPending then true), else of the file.
    StoreResult LoadLocked(RegistryContent& content, bool* journalPending = nullptr) const;
    StoreResult AccessFailure(const char* what, const std::filesystem::path& path, int error, bool writing) const;
    StoreResult NotAFile(const std::filesystem::path& path, int error) const;
    StoreResult LockFailure(int error, const std::string& text) const;
    // Under the exclusive lock: the store's content replaced by text, through the journal.
    StoreResult Rewrite(const std::string& text) const;
    // Under the exclusive lock: reads the content, lets change edit it, and writes it back when change sets
    // write and answers Ok.
    StoreResult Modify(const std::function<StoreResult(RegistryContent&, bool& write)>& change) const;

    std::filesystem::path m_file;
    RegistryScope m_scope;
};
