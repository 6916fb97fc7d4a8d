/*
 * Binds the store to a settings file path, reads that file through a CConfigReader into a tree the
 * store owns, fills in the subject and extension keys the wizard expects, and writes the tree back
 * through platform::SafeFile. Load must succeed before SaveAs or the lookups can do anything: with
 * no tree, SaveAs logs and fails and FindSection and FindEntry return null. A save writes the
 * root's own text and then only the sections named in kSavedSections, in the tree's order, and
 * Commit alone decides whether it succeeded.
 */
#include "core/FileStore.h"

#include "core/AppLog.h"
#include "core/ConfigReader.h"
#include "core/SettingsNames.h"
#include "core/StringFunctions.h"
#include "platform/Files.h"
#include "platform/SafeFile.h"
#include "resources/StringTable.h"

#include <optional>
#include <utility>

namespace {

constexpr const char* kDefaultFileName = "SSLStoreDefault.txt";

// The sections that the wizard reads or writes; any other section is not saved.
constexpr const char* kSavedSections[] = {sections::kRequest, sections::kSubject,
                                          sections::kExtensions, sections::kExtend,
                                          sections::kCountry};

// A linear scan over the five names; a match on any one of them keeps the section in a save.
bool IsSavedSection(const std::string& name)
{
    for (const char* saved : kSavedSections) {
        if (CompareTrimmed(name.c_str(), saved) == 0)
            return true;
    }
    return false;
}

CConfigObject* EnsureSection(CConfigObject* tree, const char* name)
{
    CConfigObject* section = tree->FindSection(name);
    if (section != nullptr)
        return section;
    // The pointer is taken before the move, because `created` is empty afterwards; the tree then
    // owns the section.
    auto created = std::make_unique<CConfigObject>();
    created->SetName(name);
    section = created.get();
    tree->AddSection(std::move(created));
    return section;
}

} // namespace

CFileStore::CFileStore()
{
    SetFileName(kDefaultFileName);
}

void CFileStore::SetFileName(const std::string& name)
{
    // Without a known working directory the store has no file: "/" is not the place.
    m_szPath = platform::AbsolutePath(name).value_or(std::string());
}

CConfigObject* CFileStore::Load()
{
    // Nothing of the old tree may outlive this call.
    m_pTree.reset();
    // The reader is local to each Load, so FoundNoFile describes only this parse; its answer is
    // copied into m_bNoFile before the reader goes away.
    CConfigReader reader;
    std::unique_ptr<CConfigObject> tree = reader.ParseFile(m_szPath);
    m_bNoFile = reader.FoundNoFile();
    // EnsureDefaultKeys returns at once on null, so a failed parse leaves the store with no tree
    // and Load returns null.
    EnsureDefaultKeys(tree.get());
    m_pTree = std::move(tree);
    return m_pTree.get();
}

CConfigObject* CFileStore::EnsureDefaultKeys(CConfigObject* tree)
{
    if (tree == nullptr)
        return nullptr;
    CConfigObject* subject = EnsureSection(tree, sections::kSubject);
    // Each key is added empty only where it is missing; a value already read from the file is
    // never overwritten.
    for (const char* key : {"C", "ST", "O", "CN"})
        EnsureKey(subject, key);
    CConfigObject* extensions = EnsureSection(tree, sections::kExtensions);
    for (const char* key : {oids::kImeiList, oids::kCapabilities})
        EnsureKey(extensions, key);
    return tree;
}

void CFileStore::EnsureKey(CConfigObject* section, const char* key)
{
    if (section == nullptr || key == nullptr)
        return;
    // Adding only when the lookup misses keeps one entry per key, even when EnsureDefaultKeys runs
    // on the same tree twice.
    if (section->FindEntry(key) == nullptr)
        section->AddEntry(std::make_unique<CConfigEntry>(key, std::string()));
}

bool CFileStore::Save()
{
    return SaveAs(m_szPath);
}

bool CFileStore::SaveAs(const std::string& path)
{
    CAppLog* log = CAppLog::GetInstance();
    if (!m_pTree) {
        log->Log(LOG_INFO, "File Store not initialized!!");
        return false;
    }
    // A save cut short leaves the previous file whole; a failed write is a failed save.
    platform::SafeFile file(path, platform::SafeFile::Format::Text);
    // The file remembers a failed write, and Commit fails on it.
    if (file.IsOpen())
        WriteKnownSections(file);
    // Commit is reached even when the file never opened, so a failed open fails here and is logged
    // as an open error.
    if (!file.Commit()) {
        log->Log(LOG_ERROR, "File  %s Cannot be opened for saveAs Option", path.c_str());
        return false;
    }
    return true;
}

void CFileStore::WriteKnownSections(platform::SafeFile& file) const
{
    const std::string rootText = m_pTree->FormatText();
    if (!rootText.empty()) {
        CAppLog::GetInstance()->Log(LOG_INFO, "Writing line  [ %s]", rootText.c_str());
        file.Write(rootText);
    }
    // A section whose name is not in kSavedSections is read by Load but dropped from the written
    // file.
    for (CConfigObject* section = m_pTree->GetFirstSection(); section != nullptr;
         section = m_pTree->GetNextSection()) {
        if (IsSavedSection(section->GetName()))
            file.Write(section->FormatText());
    }
}

bool CFileStore::WriteStringTexts(std::initializer_list<int> ids) const
{
    // No IsOpen check is made here; the result rests on Commit alone, and the tree is not written.
    platform::SafeFile file(m_szPath, platform::SafeFile::Format::Text);
    for (const int id : ids)
        file.Write(resources::LoadString(id));
    return file.Commit();
}

CConfigObject* CFileStore::FindSection(const char* name)
{
    // Null when no tree is held, either because Load was never called or because its parse failed.
    return m_pTree ? m_pTree->FindSection(name) : nullptr;
}

CConfigEntry* CFileStore::FindEntry(const char* section, const char* key)
{
    CConfigObject* found = FindSection(section);
    return found != nullptr ? found->FindEntry(key) : nullptr;
}
