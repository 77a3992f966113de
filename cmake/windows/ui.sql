-- Run by scripts/package-windows after the tables of ui/ are imported: the dialogs a
-- double-click install shows (full UI), which wixl cannot express. A progress window
-- while the installation runs (modeless, so /qr shows it too), whose Cancel asks first,
-- and a last window saying how it ended. /qn and /qb show none of them; errors, such as a refusing launch
-- condition, come in the installer's own message box (no ErrorDialog).
INSERT INTO `Property` (`Property`, `Value`) VALUES ('DefaultUIFont', 'TavrelText')
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ProgressDlg', 1290)
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('ExitDialog', -1)
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('UserExit', -2)
INSERT INTO `InstallUISequence` (`Action`, `Sequence`) VALUES ('FatalError', -3)
