/*
 * Keeps the spelling settings and hands out one spell checker and one thesaurus, both created on
 * first request. Both take their language from dictionaryName(), and saveChoices() is the place
 * where a new choice reaches the settings and the objects already created. The settings store is
 * held by reference and must outlive the service. One service at a time can be registered as the
 * active one.
 */
#include "richtext/ui/spellingservice.h"

#include "platform/apppaths.h"
#include "platform/thesaurus.h"
#include "shell/settingsstore.h"

namespace {
// Not owned: setActive() only records the pointer, and the destructor clears it.
SpellingService *activeService = nullptr;

// These paths name values kept between runs; after changing one, the value stored under the old
// path is no longer read.
const QString AutomaticPath = QStringLiteral("Main/Spell-checking");
const QString DictionaryPath = QStringLiteral("SpellCheck/Dictionary");
const QString IgnoreCapitalsPath = QStringLiteral("SpellCheck/IgnoreCapitals");
const QString IgnoreDigitsPath = QStringLiteral("SpellCheck/IgnoreDigits");
const QString ReportRepeatedPath = QStringLiteral("SpellCheck/ReportRepeated");
const QString TwoCapitalsPath = QStringLiteral("SpellCheck/CorrectTwoCapitals");
const QString DefaultDictionary = QStringLiteral("en_US");
} // namespace

// A non-empty `folders` replaces the standard folders for both dictionaries and thesauri, while
// the user's word file depends on userDir alone. Nothing is loaded here.
SpellingService::SpellingService(SettingsStore &settings, const QString &userDir, const QString &resourceDir,
                                 QStringList folders, QObject *parent)
    : QObject(parent), m_settings(settings),
      m_spellFolders(folders.isEmpty() ? SpellChecker::standardFolders(userDir, resourceDir) : folders),
      m_thesaurusFolders(folders.isEmpty() ? Thesaurus::standardFolders(userDir, resourceDir) : folders),
      m_userDictionary(userDir + QStringLiteral("/dictionaries/user.dic"))
{
}

SpellingService::~SpellingService()
{
    // The test matters when another service has been made active in the meantime; destroying this
    // one must not unregister it.
    if (activeService == this)
        activeService = nullptr;
}

SpellingService *SpellingService::active() { return activeService; }
void SpellingService::setActive(SpellingService *service) { activeService = service; }

bool SpellingService::startUp()
{
    if (m_settings.contains(AutomaticPath)) {
        m_automatic = m_settings.readBool(AutomaticPath, true);
        return true;
    }
    m_automatic = true;
    m_settings.writeBool(AutomaticPath, true);
    return m_settings.commit();
}

bool SpellingService::setAutomaticSpellChecking(bool on)
{
    m_automatic = on;
    m_settings.writeBool(AutomaticPath, on);
    return m_settings.commit();
}

QString SpellingService::dictionaryName() const
{
    const QString name = m_settings.readString(DictionaryPath, DefaultDictionary);
    // A stored but empty name counts as no choice, just like a missing one.
    return name.isEmpty() ? DefaultDictionary : name;
}

QStringList SpellingService::availableDictionaries() const
{
    return SpellChecker::availableDictionaries(m_spellFolders);
}

SpellingOptions SpellingService::readOptions() const
{
    SpellingOptions options;
    // Each field's initial value serves as the fallback, so the defaults are defined in
    // SpellingOptions alone.
    options.ignoreCapitals = m_settings.readBool(IgnoreCapitalsPath, options.ignoreCapitals);
    options.ignoreDigits = m_settings.readBool(IgnoreDigitsPath, options.ignoreDigits);
    options.reportRepeated = m_settings.readBool(ReportRepeatedPath, options.reportRepeated);
    options.correctTwoCapitals = m_settings.readBool(TwoCapitalsPath, options.correctTwoCapitals);
    return options;
}

// The object is kept even when loading fails, so later calls return null without trying again,
// until saveChoices() loads another dictionary.
SpellChecker *SpellingService::checker()
{
    if (!m_checker) {
        m_checker = std::make_unique<SpellChecker>(m_spellFolders, m_userDictionary);
        m_checker->setOptions(readOptions());
        m_checker->load(dictionaryName());
    }
    return m_checker->isLoaded() ? m_checker.get() : nullptr;
}

Thesaurus *SpellingService::thesaurus()
{
    if (!m_thesaurusTried) {
        // Set before loading so that a failure is not repeated on each call; saveChoices() clears
        // it when the dictionary changes.
        m_thesaurusTried = true;
        m_thesaurus = std::make_unique<Thesaurus>(m_thesaurusFolders);
        m_thesaurus->load(dictionaryName());
    }
    return m_thesaurus && m_thesaurus->isLoaded() ? m_thesaurus.get() : nullptr;
}

bool SpellingService::saveChoices(const QString &dictionary, const SpellingOptions &options)
{
    // Has to be compared before the write below, because dictionaryName() reads the same setting.
    const bool otherDictionary = dictionary != dictionaryName();
    m_settings.writeString(DictionaryPath, dictionary);
    m_settings.writeBool(IgnoreCapitalsPath, options.ignoreCapitals);
    m_settings.writeBool(IgnoreDigitsPath, options.ignoreDigits);
    m_settings.writeBool(ReportRepeatedPath, options.reportRepeated);
    m_settings.writeBool(TwoCapitalsPath, options.correctTwoCapitals);
    const bool written = m_settings.commit();
    // The choices take effect for this run even if the commit failed. The checker is updated in
    // place, so pointers from checker() stay valid; one not yet created will read the settings
    // later.
    if (m_checker) {
        m_checker->setOptions(options);
        if (otherDictionary)
            m_checker->load(dictionary);
    }
    if (otherDictionary) {
        // The next thesaurus() call loads the one for the new dictionary. Pointers obtained from
        // it earlier are invalid from here on.
        m_thesaurus.reset();
        m_thesaurusTried = false;
    }
    return written;
}
