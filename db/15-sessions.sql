# The running instances of Kalvor on this database, one row per instance while a user is logged in.
# A user's per-user views and rights views are shared by all his instances; the shut-down of one drops
# them only when no other live instance of the user is left. Host and Pid tell whether an instance of
# this computer still runs; LastSeen (seconds since 1970) is renewed by a running instance every minute,
# so that the row of an instance that ended without its shut-down stops counting after a few minutes.
# A field copy neither hands these rows back nor needs them: they are no user table.
CREATE TABLE Sys_Sessions (SessionId counter, UID int, Host text(255), Pid int, Started datetime,
    LastSeen double);
CREATE INDEX IX_Sys_Sessions_UID ON Sys_Sessions (UID);
