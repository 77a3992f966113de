-- Run by scripts/package-windows on the MSI that wixl built, after settings-key.sql (one
-- statement a line, lines starting with "--" skipped): what an administrator relies on
-- that wixl cannot express.
--
-- A rebuild of the installed version replaces it too, not only an older version: the
-- row that finds the products to remove takes their version up to and including this
-- one (VersionMaxInclusive 512, with MigrateFeatures 1). Only a newer version refuses.
-- The attributes are part of the row's key, so the row is made anew; @VERSION@ is the
-- package's version.
DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'
INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{91AD2E5D-A5DC-4000-A3C4-70AF72E1AC58}', '@VERSION@', 513, 'WIX_UPGRADE_DETECTED')
-- The versions up to 1.5.0 gave the local Users group KEY_READ | KEY_WRITE on the settings
-- key; an upgrade from one of them puts the package's narrower list in its place.
INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, `ActionProperty`) VALUES ('{91AD2E5D-A5DC-4000-A3C4-70AF72E1AC58}', '1.5.0', 514, 'TAVREL_WIDE_KEY_ACCESS')
--
-- What the installer looks up first (64-bit view, raw values: 2 + 16): the folder an
-- earlier installation went to, whether the program has used its settings key already
-- ("Build" is written at its first start), and the build of Windows.
INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Name`, `Type`) VALUES ('TavrelInstalledFolder', 2, 'Software\Orvantis\Tavrel Installer', 'InstallDir', 18)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('TAVREL_INSTALLED_FOLDER', 'TavrelInstalledFolder')
INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Name`, `Type`) VALUES ('TavrelKeyInUse', 2, 'Software\Orvantis\Tavrel', 'Build', 18)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('TAVREL_KEY_IN_USE', 'TavrelKeyInUse')
INSERT INTO `RegLocator` (`Signature_`, `Root`, `Key`, `Name`, `Type`) VALUES ('TavrelWindowsBuild', 2, 'SOFTWARE\Microsoft\Windows NT\CurrentVersion', 'CurrentBuildNumber', 18)
INSERT INTO `AppSearch` (`Property`, `Signature_`) VALUES ('TAVREL_WINDOWS_BUILD', 'TavrelWindowsBuild')
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('AppSearch', 50)
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('AppSearch', 50)
--
-- Qt 6 runs on 64-bit Windows 10 1809 (build 17763) and later.
INSERT INTO `LaunchCondition` (`Condition`, `Description`) VALUES ('Installed OR (VersionNT64 >= 603 AND TAVREL_WINDOWS_BUILD >= 17763)', 'Tavrel needs 64-bit Windows 10, version 1809 or later, or Windows 11.')
--
-- An upgrade goes to the folder the installed version is in, unless INSTALLDIR is given
-- (a property set on the command line is set before this runs; a folder of the Directory
-- table only later, by CostFinalize). Type 51: set a property.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('TavrelKeepInstalledFolder', 51, 'INSTALLDIR', '[TAVREL_INSTALLED_FOLDER]')
INSERT INTO `InstallExecuteSequence` (`Action`, `Condition`, `Sequence`) VALUES ('TavrelKeepInstalledFolder', 'TAVREL_INSTALLED_FOLDER AND NOT INSTALLDIR', 60)
INSERT INTO `InstallUISequence` (`Action`, `Condition`, `Sequence`) VALUES ('TavrelKeepInstalledFolder', 'TAVREL_INSTALLED_FOLDER AND NOT INSTALLDIR', 60)
-- The folder, remembered for the next upgrade in a key of the installer's own, which only
-- administrators may change (not the settings key, whose values every user sets), and
-- removed with the program.
INSERT INTO `Registry` (`Registry`, `Root`, `Key`, `Name`, `Value`, `Component_`) VALUES ('TavrelInstalledFolder', 2, 'Software\Orvantis\Tavrel Installer', 'InstallDir', '[INSTALLDIR]', 'Program')
-- The uninstall entry's InstallLocation, once the folder is known.
INSERT INTO `CustomAction` (`Action`, `Type`, `Source`, `Target`) VALUES ('TavrelInstallLocation', 51, 'ARPINSTALLLOCATION', '[INSTALLDIR]')
INSERT INTO `InstallExecuteSequence` (`Action`, `Sequence`) VALUES ('TavrelInstallLocation', 1010)
--
-- The properties the installation itself (the server side) takes from the user's side.
UPDATE `Property` SET `Value` = 'INSTALLDIR;TAVREL_INSTALLED_FOLDER;TAVREL_KEY_IN_USE;TAVREL_WIDE_KEY_ACCESS;TAVREL_WINDOWS_BUILD;WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED' WHERE `Property` = 'SecureCustomProperties'
