/*
 * Loads the updater's shared state once: the data folder, the settings file inside it, and the
 * update list read from those settings.
 */
#include "UpdaterStore.h"

#include "common/DataFolder.h"
#include "common/SettingsFile.h"
#include "common/Singleton.h"
#include "common/UpdateSettings.h"

UpdaterStore &UpdaterStore::instance()
{
    return Singleton<UpdaterStore>::instance();
}

UpdaterStore::~UpdaterStore() = default;

// m_settings uses m_dataFolder, and m_updateList reads m_settings, which is the order the header
// declares them in.
UpdaterStore::UpdaterStore()
    : m_dataFolder(DataFolder::ensure())
    , m_settings(SettingsFile::open(m_dataFolder.filePath(UpdateSettings::fileName())))
    , m_updateList(m_settings->value(UpdateSettings::updateInfoKey()).toList())
{
    m_dataFolder.mkpath(UpdateSettings::folderName());
}
