@echo off
rem Brings the Ostrel binaries up to date: runs the manager installed beside this script, with
rem its extract command, into the bin directory beside this one (..\bin). Options given to this
rem script go to the manager before the command (for example -v). The exit status is the
rem manager's own: 0 done, 1 a user error or Ctrl+C, 2 a usage error, 3 an unexpected error.
setlocal
for %%I in ("%~dp0..\bin") do set "KELO_BIN_DIR=%%~fI"
"%~dp0kelomanager.exe" %* extract "%KELO_BIN_DIR%"
exit /b %ERRORLEVEL%
