# The UID of a resubmission's event in the user's calendar file: a random UUID written when the event is
# made, by which the event is found again. Empty for a resubmission that has no event.

ALTER TABLE Wiedervorlagen ADD TerminUid text(36);
