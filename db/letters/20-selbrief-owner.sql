# The addressee records belong to the user who prepares the letter: the users of one installation write
# letters at the same time, and each letter command empties, writes and merges only its user's records.
# UID is the user's Sys_Users.UID in the main database. The records already there are those of letters
# prepared before; they have no user and are not kept.
DELETE FROM Sys_SelBrief;
ALTER TABLE Sys_SelBrief ADD UID int;
