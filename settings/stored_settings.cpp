/*
 * Collects callbacks keyed by the address of a setting's declaration, then goes through a fixed
 * sequence of settings and passes each value to the callbacks registered for it. Before a setting
 * is read the sequence asks whether a callback wants it, so an unwanted value costs no query. An
 * exception from a read or a callback goes straight to the caller and ends the sequence there.
 */
#include "settings/stored_settings.h"

#include "settings/location_timeout.h"

namespace tavrel {

namespace {

// Compares untyped addresses so that one wants() can search all three lists. Identity decides, not
// content: a copy of a declaration would not match.
template <typename Takers>
bool anyFor(const Takers& takers, const void* declaration) {
    for (const auto& [taken, taker] : takers) {
        if (static_cast<const void*>(taken) == declaration) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Only the setting's address is kept, so the declaration has to outlive the reader.
void StoredSettingsReader::take(const TextSetting& setting, TakeText taker) {
    m_texts.emplace_back(&setting, std::move(taker));
}

void StoredSettingsReader::take(const NumberSetting& setting, TakeNumber taker) {
    m_numbers.emplace_back(&setting, std::move(taker));
}

void StoredSettingsReader::take(const NumberedTextSetting& settings, TakeNumbered taker) {
    m_numbered.emplace_back(&settings, std::move(taker));
}

// The wrapper holds its own copy of the taker, since it is called after this function has
// returned.
void StoredSettingsReader::takeRowSwitches(const TakeRowSwitch& taker) {
    take(Setting::kRowSwitches, [taker](int number, const std::string& text) {
        taker(number, text == Setting::kRowShown);
    });
}

bool StoredSettingsReader::wants(const void* declaration) const {
    return anyFor(m_texts, declaration) || anyFor(m_numbers, declaration) ||
           anyFor(m_numbered, declaration);
}

void StoredSettingsReader::hand(const TextSetting& setting, const std::string& text) const {
    for (const auto& [taken, taker] : m_texts) {
        if (taken == &setting) {
            taker(text);
        }
    }
}

void StoredSettingsReader::hand(const NumberSetting& setting, std::int32_t value) const {
    for (const auto& [taken, taker] : m_numbers) {
        if (taken == &setting) {
            taker(value);
        }
    }
}

void StoredSettingsReader::hand(const NumberedTextSetting& settings, int number,
                                const std::string& text) const {
    for (const auto& [taken, taker] : m_numbered) {
        if (taken == &settings) {
            taker(number, text);
        }
    }
}

void readStoredSettings(SettingsKey& key, const StoredSettingsReader& reader) {
    const auto text = [&](const TextSetting& setting) {
        if (reader.wants(&setting)) {
            reader.hand(setting, setting.read(key));
        }
    };
    // The read comes as a callable so that it runs only when a taker exists; a value passed
    // directly would already have queried the key.
    const auto number = [&](const NumberSetting& setting, auto read) {
        if (reader.wants(&setting)) {
            reader.hand(setting, read());
        }
    };
    // Each number is handed over before the next is read: if number 3 throws, the takers have
    // already had 1 and 2.
    const auto numbered = [&](const NumberedTextSetting& settings, auto one) {
        if (reader.wants(&settings)) {
            for (int n = 1; n <= settings.count; ++n) {
                reader.hand(settings, n, one(n).read(key));
            }
        }
    };
    numbered(Setting::kFileNames, Setting::fileName);
    numbered(Setting::kLocationPaths, Setting::locationPath);
    text(Setting::kColorOld);
    text(Setting::kColorDefault);
    text(Setting::kColorHeading);
    text(Setting::kColorWarning);
    text(Setting::kHeading3D);
    number(Setting::kLaunched, [&] { return Setting::kLaunched.read(key); });
    number(Setting::kDaysTooOld, [&] { return Setting::kDaysTooOld.read(key); });
    number(Setting::kWindowSize, [&] { return key.readWindowSize(); });
    number(Setting::kLocationTimeout, [&] { return locationTimeoutSeconds(key); });
    numbered(Setting::kRowSwitches, Setting::rowSwitch);
    numbered(Setting::kColumnSwitches, Setting::columnSwitch);
}

}  // namespace tavrel
