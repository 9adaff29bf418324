# The user's part of README.md for /usr/share/doc/telva: the introduction, using the program,
# where the data lives, the Debian package, backups and telva-calc. Building, testing,
# benchmarks and the source layout stay in the source tree, and so do the pictures (their
# files are not installed).
/^## / {
    section = substr($0, 4)
    subsection = ""
    keep = section == "Using the program" || section == "Where the data lives" ||
           section == "Installing" || section == "Backing up the data" || section == "Tools"
}
/^### / { subsection = substr($0, 5) }
/^!\[/ { next }
{
    if (section != "" && !keep) next
    if (section == "Installing" && subsection != "" && subsection != "The Debian package") next
    if (section == "Tools" && subsection != "" && subsection !~ /^Scoring from the command line/) next
    # One blank line between paragraphs, also where a picture was left out.
    if ($0 == "" && blank) next
    blank = $0 == ""
    print
}
