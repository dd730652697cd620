# The completion function of every program of the RM-K4 camera software. The file made
# for each program sets, before this: _vekk4_<program>_options (its options),
# _vekk4_<program>_valued (those that take a value) and _vekk4_<program>_words (what
# else its arguments may be: for k4ctl the control's property and method names).
_vekk4_complete() {
    local program=${1##*/} cur=${COMP_WORDS[COMP_CWORD]} prev=
    [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
    program=${program//[^a-z0-9]/_}
    local -n options=_vekk4_${program}_options valued=_vekk4_${program}_valued
    local -n words=_vekk4_${program}_words
    COMPREPLY=()
    # An option's value: file names (bash's default), or what the user types.
    if [ -n "$prev" ] && [[ " $valued " == *" $prev "* ]]; then
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    elif [ -n "$words" ]; then
        mapfile -t COMPREPLY < <(compgen -W "$words" -- "$cur")
    fi
}
