-- Run by scripts/package-windows on the MSI that wixl built (msibuild -q, one statement a
-- line, lines starting with "--" skipped): the settings key, which wixl cannot express.
-- The key itself, created on installation ("+": no value of its own, nothing removed).
INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Component_`) VALUES ('SettingsKey', 2, 'Software\Orvantis\Tavrel', '+', 'SettingsKey')
-- Its component: 64-bit (256), permanent so that removing the program keeps the key (16),
-- with the key as its key path (4).
UPDATE `Component` SET `Attributes` = 276, `KeyPath` = 'SettingsKey' WHERE `Component` = 'SettingsKey'
-- The actions that write and remove registry entries, which wixl leaves out of a package
-- without registry values of its own.
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('RemoveRegistryValues', 2600)
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('WriteRegistryValues', 5000)
