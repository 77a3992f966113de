# windows_exporter's textfile collector on a Windows machine with Tavrel installed: a
# scheduled task runs tavrel-check.exe every ten minutes and writes tavrel.prom into the
# collector's textfile_inputs folder. --output writes the file beside its final name and
# renames it into place, so the collector never reads half a file or an empty one; the
# text ends with a newline, as the collector requires. Exit status 1 and 2 are findings,
# not failures, and a check that could not run (status 3) writes tavrel_check_success 0,
# so an alert on it fires.
#
# Run once in an elevated PowerShell. The task runs as an ordinary account, never as
# SYSTEM or an administrator: one that may write the textfile folder and read the copies
# on the checked shares (the check opens each copy for reading only to take its size; it
# needs no write access to them).

$Account   = "EXAMPLE\svc-tavrel"   # the account the check runs as
$Program   = "C:\Program Files\Tavrel\tavrel-check.exe"
$Textfiles = "C:\Program Files\windows_exporter\textfile_inputs"

# The account may create, replace and remove files in the textfile folder.
icacls.exe $Textfiles /grant "${Account}:(OI)(CI)M"

$action = New-ScheduledTaskAction -Execute $Program `
    -Argument "--format prometheus --timeout 15 --output `"$Textfiles\tavrel.prom`""
$trigger = New-ScheduledTaskTrigger -Once -At (Get-Date) `
    -RepetitionInterval (New-TimeSpan -Minutes 10)
# Never two at once; a run that hangs is ended before the next one.
$settings = New-ScheduledTaskSettingsSet -MultipleInstances IgnoreNew `
    -ExecutionTimeLimit (New-TimeSpan -Minutes 5) -StartWhenAvailable
$credential = Get-Credential -UserName $Account -Message "Password of $Account"
Register-ScheduledTask -TaskName "Tavrel textfile" -Action $action -Trigger $trigger `
    -Settings $settings -User $Account -Password $credential.GetNetworkCredential().Password `
    -RunLevel Limited

# windows_exporter must have the textfile collector on (it is by default), for example:
#   msiexec /i windows_exporter-<version>-amd64.msi ENABLED_COLLECTORS="cpu,logical_disk,os,textfile"
# An alert on any problem: tavrel_copy_status{status!="current"} == 1
# and on a check that did not run: tavrel_check_success == 0
